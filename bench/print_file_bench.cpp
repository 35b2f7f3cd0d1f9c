// The text-mode wrapper and the cipher over a megabyte.
#include <benchmark/benchmark.h>

#include <string>

#include "files/cipher.h"
#include "print/text_wrap.h"

namespace {

// Takes everything and reports success, so that the wrapper is timed without any real output. The
// byte count gives the benchmark a result to keep alive.
class Discard final : public tav::ByteWriter {
public:
    bool write(const uint8_t*, uint32_t n) override {
        bytes += n;
        return true;
    }
    size_t bytes = 0;
};

std::string SampleText(size_t size) {
    std::string text;
    const char* lines[] = {"short line\r\n", "a line of a medium length, as reports have them\r\n",
                           "a long line that runs past the right margin of eighty columns and must be "
                           "broken once, maybe twice, before it ends\r\n"};
    for (size_t i = 0; text.size() < size; ++i) text += lines[i % 3];
    // Cuts to the exact size, even in the middle of a line.
    text.resize(size);
    return text;
}

void BM_WrapText(benchmark::State& state) {
    const std::string text = SampleText(1 << 20);
    for (auto _ : state) {
        // A new sink and wrapper each time, so no pass starts from the state the last one left.
        Discard out;
        tav::TextWrapper wrapper;
        // Each piece is a full 512 bytes, so the text size must be a multiple of that: 1 << 20
        // gives 2048 pieces.
        for (size_t at = 0; at < text.size(); at += 512)
            wrapper.piece(reinterpret_cast<const uint8_t*>(text.data()) + at, 512, out);
        wrapper.finish(out);
        benchmark::DoNotOptimize(out.bytes);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_WrapText);

void BM_Cipher(benchmark::State& state) {
    // Not const, because the cipher works in place: each pass takes the output of the one before.
    std::string text = SampleText(1 << 20);
    for (auto _ : state) {
        tav::ApplyCipher("a key of some length", reinterpret_cast<uint8_t*>(text.data()),
                         static_cast<uint32_t>(text.size()));
        benchmark::DoNotOptimize(text.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_Cipher);

}  // namespace
