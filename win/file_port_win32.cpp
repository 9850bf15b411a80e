// The file port on Win32: the Documents folder from the shell, exclusive CreateFileW handles, MoveFileExW.
#include <cwchar>

#include "save/file_port.h"
#include "win/win32.h"

#include <knownfolders.h>
#include <shlobj.h>

static_assert(static_cast<std::intptr_t>(kNoFile) == -1, "kNoFile stands for INVALID_HANDLE_VALUE");

namespace {

// The longest path the system takes, so every Documents folder fits; built on the UI thread only.
constexpr std::size_t kPathChars = 32768;
// In the order of SaveFileName.
constexpr const wchar_t* kFileNames[kSaveFileNames] = {L"/Torvix.sav", L"/Torvix.sav.tmp", L"/Torvix.player",
                                                       L"/Torvix.player.tmp", L"/Torvix.player.bad"};
wchar_t paths[kSaveFileNames][kPathChars];

const wchar_t* pathOf(SaveFileName name) { return paths[static_cast<int>(name)]; }

HANDLE native(FileHandle file) { return reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(file)); }

FileHandle open(SaveFileName name, DWORD access, DWORD disposition) {
    // No sharing: while another process has the file, every operation on it fails.
    HANDLE h = CreateFileW(pathOf(name), access, 0, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
    return static_cast<FileHandle>(reinterpret_cast<std::intptr_t>(h));
}

// folder + name into out; false when it would not fit.
bool join(wchar_t* out, const wchar_t* folder, const wchar_t* name) {
    std::size_t a = std::wcslen(folder), b = std::wcslen(name);
    if (a + b >= kPathChars) return false;
    std::wmemcpy(out, folder, a);
    std::wmemcpy(out + a, name, b + 1);
    return true;
}

}  // namespace

namespace FilePort {

bool findDocuments() {
    PWSTR folder = nullptr;
    HRESULT hr = SHGetKnownFolderPath(FOLDERID_Documents, 0, nullptr, &folder);
    bool found = SUCCEEDED(hr);
    for (int i = 0; found && i < kSaveFileNames; ++i) found = join(paths[i], folder, kFileNames[i]);
    // The shell hands out the path even on failure sometimes; freeing null is harmless.
    CoTaskMemFree(folder);
    return found;
}

FileHandle openForReading(SaveFileName name) { return open(name, GENERIC_READ, OPEN_EXISTING); }
FileHandle openOrCreate(SaveFileName name) { return open(name, GENERIC_READ, OPEN_ALWAYS); }
FileHandle createForWriting(SaveFileName name) { return open(name, GENERIC_WRITE, CREATE_ALWAYS); }

bool read(FileHandle file, void* bytes, std::uint32_t count) {
    DWORD got = 0;
    return ReadFile(native(file), bytes, count, &got, nullptr) && got == count;
}

bool write(FileHandle file, const void* bytes, std::uint32_t count) {
    DWORD put = 0;
    return WriteFile(native(file), bytes, count, &put, nullptr) && put == count;
}

bool flush(FileHandle file) { return FlushFileBuffers(native(file)) != 0; }

std::int64_t length(FileHandle file) {
    LARGE_INTEGER size{};
    return GetFileSizeEx(native(file), &size) ? size.QuadPart : -1;
}

bool seek(FileHandle file, std::int64_t offset) {
    LARGE_INTEGER to{};
    to.QuadPart = offset;
    return SetFilePointerEx(native(file), to, nullptr, FILE_BEGIN) != 0;
}

void close(FileHandle file) { CloseHandle(native(file)); }

bool replace(SaveFileName from, SaveFileName to) {
    return MoveFileExW(pathOf(from), pathOf(to), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

void remove(SaveFileName name) { DeleteFileW(pathOf(name)); }

}  // namespace FilePort
