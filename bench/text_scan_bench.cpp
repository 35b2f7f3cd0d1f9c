// The trimming, token, cutting and character-class scans over large texts. Each is one
// pass over the bytes where they lie (the cut's whole-text search compares a few bytes
// at each candidate), so the time per byte should stay flat as the text grows.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "text/before_after_spans.h"
#include "text/char_class.h"
#include "text/span_result.h"
#include "text/tokens.h"
#include "text/trim.h"

using namespace tav;

namespace {

const uint8_t* Bytes(const std::string& s) { return reinterpret_cast<const uint8_t*>(s.data()); }
int32_t Length(const std::string& s) { return static_cast<int32_t>(s.size()); }

// Lines of words and numbers, with blanks around them.
std::string Lines(size_t bytes) {
    std::string text = " \t ";
    for (size_t i = 0; text.size() < bytes; ++i) text += "item " + std::to_string(i) + ", value;\r\n";
    return text + "  \r\n";
}

void SetBytes(benchmark::State& state, int64_t bytes) { state.SetBytesProcessed(state.iterations() * bytes); }

void BM_CtrimUpper(benchmark::State& state) {
    const std::string text = Lines(static_cast<size_t>(state.range(0)));
    std::vector<uint8_t> out(text.size());
    for (auto _ : state) {
        TextSpan span = CtrimSpan(Bytes(text), Length(text), CtrimUpper);
        CopyWithCase(out.data(), Bytes(text) + span.start, span.length, CaseChange::Upper);
        benchmark::DoNotOptimize(out.data());
    }
    SetBytes(state, Length(text));
}
BENCHMARK(BM_CtrimUpper)->Range(1 << 10, 1 << 22);

void BM_To1line(benchmark::State& state) {
    const std::string text = Lines(static_cast<size_t>(state.range(0)));
    std::vector<uint8_t> out(text.size() * 2);
    for (auto _ : state) {
        const uint32_t size = JoinedSize(Bytes(text), Length(text));
        JoinLineBreaks(Bytes(text), Length(text), out.data(), size);
        benchmark::DoNotOptimize(size);
    }
    SetBytes(state, Length(text));
}
BENCHMARK(BM_To1line)->Range(1 << 10, 1 << 22);

void BM_TokenCount(benchmark::State& state) {
    const std::string text = Lines(static_cast<size_t>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(CountTokens(Bytes(text), Length(text), 1));
    SetBytes(state, Length(text));
}
BENCHMARK(BM_TokenCount)->Range(1 << 10, 1 << 22);

// A search text whose first letters stand everywhere: the worst ordinary case.
void BM_AfterMissing(benchmark::State& state) {
    const std::string text = Lines(static_cast<size_t>(state.range(0)));
    const std::string search = "ITEM X";
    for (auto _ : state)
        benchmark::DoNotOptimize(AfterSpan(Bytes(search), Length(search), Bytes(text), Length(text), 1));
    SetBytes(state, Length(text));
}
BENCHMARK(BM_AfterMissing)->Range(1 << 10, 1 << 22);

void BM_NonDigitFromTheEnd(benchmark::State& state) {
    std::string text(static_cast<size_t>(state.range(0)), '7');
    text[0] = 'x';
    for (auto _ : state) benchmark::DoNotOptimize(NonDigitResult(Bytes(text), Length(text), NonDigitBackwards));
    SetBytes(state, Length(text));
}
BENCHMARK(BM_NonDigitFromTheEnd)->Range(1 << 10, 1 << 22);

}  // namespace
