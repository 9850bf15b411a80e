// Synthesises the click and the victory jingle as 8-bit mono PCM with integer arithmetic only.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "tools/asset_writers.h"

namespace {

// The game plays these sample counts; they fix each sound's length.
constexpr std::uint32_t kClickRate = 44100;
constexpr std::size_t kClickSamples = 2872;
constexpr std::uint32_t kVictoryRate = 11025;
constexpr std::size_t kVictorySamples = 31744;

// 8-bit PCM is unsigned with silence at 128; the loudest sample of each sound gets this swing.
constexpr int kSilence = 128;
constexpr std::int64_t kPeak = 112;

constexpr int kOne = 1 << 30;  // fixed-point 1.0 for envelopes and the sine table
constexpr int kSineBits = 12;
constexpr int kSineSize = 1 << kSineBits;

// A sine computed from its Taylor series in 64-bit integers, so the bytes never depend on libm.
std::array<std::int32_t, kSineSize> makeSineTable() {
    constexpr std::int64_t kPiQ30 = 3373259426;  // pi * 2^30
    std::array<std::int32_t, kSineSize> table{};
    constexpr int kQuarter = kSineSize / 4;
    for (int i = 0; i <= kQuarter; ++i) {
        const std::int64_t x = kPiQ30 * i / (2 * kQuarter);
        std::int64_t term = x;
        std::int64_t sum = x;
        for (int k = 1; k <= 7; ++k) {
            term = -(term * x / kOne) * x / kOne / ((2 * k) * (2 * k + 1));
            sum += term;
        }
        const auto s = static_cast<std::int32_t>(sum > kOne ? kOne : sum);
        table[static_cast<std::size_t>(i)] = s;
        table[static_cast<std::size_t>(2 * kQuarter - i)] = s;
        if (i > 0) {
            table[static_cast<std::size_t>(2 * kQuarter + i)] = -s;
            if (i < kQuarter) table[static_cast<std::size_t>(4 * kQuarter - i)] = -s;
        }
    }
    return table;
}

const std::array<std::int32_t, kSineSize> kSine = makeSineTable();

std::int64_t sine(std::uint32_t phase) { return kSine[phase >> (32 - kSineBits)]; }

// Phase step of a 32-bit accumulator for a frequency given in hundredths of a hertz.
std::uint32_t phaseStep(std::uint32_t centiHz, std::uint32_t rate) {
    return static_cast<std::uint32_t>((static_cast<std::uint64_t>(centiHz) << 32) / (100ull * rate));
}

// Per-sample factor, in 1/65536, that makes an envelope fall to 1/e in `tauMs` milliseconds:
// exp(-1/n) from its series, exact enough for n of a few dozen samples and up.
std::int64_t decayFactor(std::uint32_t tauMs, std::uint32_t rate) {
    const std::int64_t n = static_cast<std::int64_t>(tauMs) * rate / 1000;
    const std::int64_t one = 1 << 16;
    return one - one / n + one / (2 * n * n) - one / (6 * n * n * n);
}

// One struck partial: a sine that starts with a short linear rise and dies away exponentially.
struct Partial {
    std::uint32_t startSample;
    std::uint32_t centiHz;
    std::int64_t level;  // relative loudness, in thousandths
    std::uint32_t tauMs;
};

void addPartial(std::vector<std::int64_t>& mix, std::uint32_t rate, const Partial& p,
                std::uint32_t attackSamples) {
    const std::uint32_t step = phaseStep(p.centiHz, rate);
    const std::int64_t factor = decayFactor(p.tauMs, rate);
    std::uint32_t phase = 0;
    std::int64_t envelope = kOne;
    for (std::size_t i = p.startSample; i < mix.size() && envelope > 0; ++i) {
        const std::size_t t = i - p.startSample;
        std::int64_t gain = envelope;
        if (t < attackSamples) gain = gain * static_cast<std::int64_t>(t) / attackSamples;
        mix[i] += sine(phase) * (gain >> 10) / kOne * p.level;
        phase += step;
        if (t >= attackSamples) envelope = envelope * factor >> 16;
    }
}

// Scales the mix so its loudest sample reaches kPeak, fades the last `fadeSamples` to silence so the
// sound ends without a step, and rounds to unsigned 8-bit.
std::vector<std::uint8_t> toPcm8(const std::vector<std::int64_t>& mix, std::size_t fadeSamples) {
    std::int64_t loudest = 1;
    for (std::int64_t s : mix) loudest = std::max(loudest, s < 0 ? -s : s);
    std::vector<std::uint8_t> out(mix.size());
    for (std::size_t i = 0; i < mix.size(); ++i) {
        std::int64_t s = mix[i] * kPeak;
        const std::size_t left = mix.size() - 1 - i;
        if (left < fadeSamples)
            s = s * static_cast<std::int64_t>(left) / static_cast<std::int64_t>(fadeSamples);
        const std::int64_t rounded = (s >= 0 ? s + loudest / 2 : s - loudest / 2) / loudest;
        out[i] = static_cast<std::uint8_t>(kSilence + rounded);
    }
    return out;
}

// A dry wooden tick: two inharmonic partials that die within a few milliseconds, over a softer body.
std::vector<std::uint8_t> makeClick() {
    std::vector<std::int64_t> mix(kClickSamples, 0);
    const Partial partials[] = {
        {0, 180000, 1000, 9},
        {0, 412000, 550, 4},
        {0, 95000, 450, 14},
    };
    for (const Partial& p : partials) addPartial(mix, kClickRate, p, 22);
    return toPcm8(mix, 441);
}

// Note frequencies in hundredths of a hertz.
constexpr std::uint32_t kC4 = 26163;
constexpr std::uint32_t kG4 = 39200;
constexpr std::uint32_t kC5 = 52325;
constexpr std::uint32_t kE5 = 65926;
constexpr std::uint32_t kG5 = 78399;
constexpr std::uint32_t kC6 = 104650;

struct Note {
    std::uint32_t startMs;
    std::uint32_t centiHz;
    std::int64_t level;
    std::uint32_t tauMs;
};

// A rising C major arpeggio that lands on a ringing chord, voiced like a soft mallet instrument:
// the octave and twelfth above each note fade faster than the note itself.
std::vector<std::uint8_t> makeVictory() {
    std::vector<std::int64_t> mix(kVictorySamples, 0);
    const Note notes[] = {
        {0, kC5, 700, 260},   {120, kE5, 700, 260},  {240, kG5, 700, 260}, {360, kC6, 750, 200},
        {540, kG5, 600, 180}, {660, kC6, 1000, 700}, {660, kE5, 550, 650}, {660, kG4, 450, 650},
        {660, kC4, 500, 800}, {660, kC5, 450, 700},
    };
    for (const Note& n : notes) {
        const std::uint32_t start = n.startMs * kVictoryRate / 1000;
        const Partial harmonics[] = {
            {start, n.centiHz, n.level, n.tauMs},
            {start, n.centiHz * 2, n.level * 3 / 10, n.tauMs / 3},
            {start, n.centiHz * 3, n.level / 10, n.tauMs / 5},
        };
        for (const Partial& p : harmonics) addPartial(mix, kVictoryRate, p, 40);
    }
    return toPcm8(mix, kVictoryRate / 4);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s click.wav victory.wav\n", argv[0]);
        return 2;
    }
    bool ok = writeFile(argv[1], monoPcm8Wave(kClickRate, makeClick()));
    ok = writeFile(argv[2], monoPcm8Wave(kVictoryRate, makeVictory())) && ok;
    return ok ? 0 : 1;
}
