// The audio engine as XAudio2 2.9, loaded at run time from the system folder.
#include "win/win32.h"

#include <mmdeviceapi.h>
#include <wrl/client.h>
#include <xaudio2.h>

#include "sound/audio_engine.h"

using Microsoft::WRL::ComPtr;

namespace {

using CreateWithVersionInfoFn = HRESULT(WINAPI*)(IXAudio2**, UINT32, XAUDIO2_PROCESSOR, DWORD);
using CreateFn = HRESULT(WINAPI*)(IXAudio2**, UINT32, XAUDIO2_PROCESSOR);

// Kept for the life of the process; the library is never unloaded.
HMODULE library = nullptr;
CreateWithVersionInfoFn createWithVersionInfoEntry = nullptr;
CreateFn createEntry = nullptr;

// The engine's default device is the system's default render endpoint. Where the system names none, Wine's
// engine crashes making the mastering voice (Windows fails cleanly), so the voice is made only once the
// system has named one; an enumerator that cannot answer is taken as no device either.
HRESULT findDefaultRenderEndpoint() {
    ComPtr<IMMDeviceEnumerator> enumerator;
    HRESULT hr = CoCreateInstance(__uuidof(MMDeviceEnumerator), nullptr, CLSCTX_INPROC_SERVER,
                                  IID_PPV_ARGS(&enumerator));
    if (FAILED(hr)) return hr;
    ComPtr<IMMDevice> endpoint;
    hr = enumerator->GetDefaultAudioEndpoint(eRender, eConsole, &endpoint);
    if (SUCCEEDED(hr) && !endpoint) return E_NOTFOUND;
    return hr;
}

}  // namespace

namespace AudioEngine {

bool loadLibrary() {
    library = LoadLibraryExW(L"xaudio2_9.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    return library != nullptr;
}

// GetProcAddress hands every entry point out under one type; the name fixes the real one.
bool findCreateWithVersionInfo() {
    FARPROC entry = GetProcAddress(library, "XAudio2CreateWithVersionInfo");
    createWithVersionInfoEntry = reinterpret_cast<CreateWithVersionInfoFn>(reinterpret_cast<void*>(entry));
    return entry != nullptr;
}

bool findCreate() {
    FARPROC entry = GetProcAddress(library, "XAudio2Create");
    createEntry = reinterpret_cast<CreateFn>(reinterpret_cast<void*>(entry));
    return entry != nullptr;
}

Result createWithVersionInfo(IXAudio2** engine, std::uint32_t flags, std::uint32_t processor,
                             std::uint32_t version) {
    return createWithVersionInfoEntry(engine, flags, static_cast<XAUDIO2_PROCESSOR>(processor), version);
}

Result create(IXAudio2** engine, std::uint32_t flags, std::uint32_t processor) {
    return createEntry(engine, flags, static_cast<XAUDIO2_PROCESSOR>(processor));
}

Result createMasteringVoice(IXAudio2* engine, IXAudio2MasteringVoice** voice, std::uint32_t channels,
                            std::uint32_t sampleRate, std::uint32_t flags, std::uint32_t category) {
    if (HRESULT hr = findDefaultRenderEndpoint(); FAILED(hr)) return hr;
    return engine->CreateMasteringVoice(voice, channels, sampleRate, flags, nullptr, nullptr,
                                        static_cast<AUDIO_STREAM_CATEGORY>(category));
}

Result createSourceVoice(IXAudio2* engine, IXAudio2SourceVoice** voice, const std::uint8_t* format,
                         std::uint32_t flags, float maxFrequencyRatio) {
    // The parser found the format record inside the image; the engine reads it field by field.
    return engine->CreateSourceVoice(voice, reinterpret_cast<const WAVEFORMATEX*>(format), flags,
                                     maxFrequencyRatio, nullptr, nullptr, nullptr);
}

Result setVolume(IXAudio2SourceVoice* voice, float volume, std::uint32_t operationSet) {
    return voice->SetVolume(volume, operationSet);
}

Result submitSourceBuffer(IXAudio2SourceVoice* voice, const Buffer& buffer, const WmaBuffer* wma) {
    XAUDIO2_BUFFER b = {};
    b.Flags = buffer.flags;
    b.AudioBytes = buffer.audioBytes;
    b.pAudioData = buffer.audioData;
    b.PlayBegin = buffer.playBegin;
    b.PlayLength = buffer.playLength;
    b.LoopBegin = buffer.loopBegin;
    b.LoopLength = buffer.loopLength;
    b.LoopCount = buffer.loopCount;
    b.pContext = buffer.context;
    if (!wma) return voice->SubmitSourceBuffer(&b, nullptr);
    XAUDIO2_BUFFER_WMA w = {};
    w.pDecodedPacketCumulativeBytes = wma->decodedPacketCumulativeBytes;
    w.PacketCount = wma->packetCount;
    return voice->SubmitSourceBuffer(&b, &w);
}

Result start(IXAudio2SourceVoice* voice, std::uint32_t flags, std::uint32_t operationSet) {
    return voice->Start(flags, operationSet);
}

std::uint32_t buffersQueued(IXAudio2SourceVoice* voice, std::uint32_t flags) {
    XAUDIO2_VOICE_STATE state = {};
    voice->GetState(&state, flags);
    return state.BuffersQueued;
}

Result stop(IXAudio2SourceVoice* voice, std::uint32_t flags, std::uint32_t operationSet) {
    return voice->Stop(flags, operationSet);
}

Result flushSourceBuffers(IXAudio2SourceVoice* voice) { return voice->FlushSourceBuffers(); }
void destroyVoice(IXAudio2SourceVoice* voice) { voice->DestroyVoice(); }
void destroyVoice(IXAudio2MasteringVoice* voice) { voice->DestroyVoice(); }
void release(IXAudio2* engine) { engine->Release(); }
void sleepMs(unsigned ms) { Sleep(ms); }

}  // namespace AudioEngine
