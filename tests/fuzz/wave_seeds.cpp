// Writes the WAVE fuzzer's seed corpus: one small image for each layout and format the parser knows.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "tests/sound/riff_builder.h"

namespace {

using riff::Bytes;
using riff::RiffBuilder;

// Builds small WAVE images in memory and writes each to its own .wav file in the folder given on
// the command line. The helper here puts a format chunk before a data chunk, seeds() pairs every
// finished image with a file name, and main writes the pairs in turn. The exit code is 2 for wrong
// usage, 1 when the folder or a file cannot be written, and 0 otherwise.
RiffBuilder withFormat(const char* form, Bytes format, std::size_t sampleCount = 16) {
    return RiffBuilder(form).chunk("fmt ", std::move(format)).chunk("data", riff::samples(sampleCount));
}

std::vector<std::pair<std::string, Bytes>> seeds() {
    // One four-entry table serves four seeds: three store it in a "dpds" chunk and the "xma" seed
    // in a "seek" chunk.
    const Bytes table = riff::u32Table({512, 1024, 1536, 2048});
    const Bytes wma = riff::extendedFormat(0x0161, 0, 18);
    return {
        {"pcm", riff::minimalPcm().build()},
        {"click", withFormat("WAVE", riff::pcmFormat(1, 44100, 8), 64).build()},
        {"float", withFormat("WAVE", riff::pcmFormat(2, 48000, 32, 3)).build()},
        {"adpcm", withFormat("WAVE", riff::extendedFormat(2, 32, 50)).build()},
        {"wma", withFormat("XWMA", wma).chunk("dpds", table).build()},
        {"wma3", withFormat("XWMA", riff::extendedFormat(0x0162, 4, 22)).chunk("dpds", table).build()},
        {"xma", withFormat("WAVE", riff::extendedFormat(0x0166, 34, 52)).chunk("seek", table).build()},
        {"extensible", withFormat("WAVE", riff::extensibleFormat(1)).build()},
        {"extensible_wma", withFormat("WAVE", riff::extensibleFormat(0x0161)).chunk("dpds", table).build()},
        {"wsmp", riff::minimalPcm().chunk("wsmp", riff::waveSamplePayload({{2, 0, 4}, {1, 2, 6}})).build()},
        {"smpl", riff::minimalPcm().chunk("smpl", riff::samplerPayload({{1, 0, 3}, {0, 2, 7}})).build()},
        {"wsmp_then_smpl", riff::minimalPcm()
                               .chunk("wsmp", riff::waveSamplePayload({{2, 0, 4}}, 24))
                               .chunk("smpl", riff::samplerPayload({{0, 1, 5}}))
                               .build()},
        {"leading_chunk", riff::minimalPcm().leadingChunk("JUNK", riff::samples(5)).build()},
        {"odd_chunk", RiffBuilder()
                          .chunk("data", riff::samples(7))
                          .chunk("LIST", riff::samples(3))
                          .chunk("fmt ", riff::pcmFormat())
                          .build()},
        {"riff_size_beyond", riff::minimalPcm().riffSize(0xFFFFFFF0).tail({'s', 'm', 'p', 'l', 36}).build()},
    };
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: wave_seeds <corpus folder>\n");
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    std::error_code error;
    // The error code is tested, not the return value, because create_directories also returns
    // false when the folder already exists, which is fine here.
    std::filesystem::create_directories(folder, error);
    if (error) {
        std::fprintf(stderr, "wave_seeds: cannot create %s\n", folder.string().c_str());
        return 1;
    }
    for (const auto& [name, image] : seeds()) {
        const std::filesystem::path file = folder / (name + ".wav");
        // Binary mode keeps Windows from turning each 0x0A byte into two, which would shift the
        // chunks. Truncation replaces a seed left by an earlier run.
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(image.size()));
        // A file that did not open leaves the stream failed and the write without effect, so this
        // test catches that too. Seeds written before the failure stay in the folder.
        if (!out) {
            std::fprintf(stderr, "wave_seeds: cannot write %s\n", file.string().c_str());
            return 1;
        }
    }
    return 0;
}
