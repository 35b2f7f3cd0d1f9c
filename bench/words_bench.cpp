// The word search and the trimmed comparison over large texts: the search is a byte scan
// with a short compare at each candidate, so its cost should grow with the text alone.
#include <benchmark/benchmark.h>

#include <string>

#include "text/property.h"
#include "text/word_compare.h"
#include "text_bytes.h"

using namespace tav;

namespace {

using tavtest::Bytes;
using tavtest::Length;

// Words that begin like the sought one but go on, so most candidates compare a few bytes.
std::string Prose(size_t bytes) {
    std::string text;
    static const char* const words[] = {"wordy", "swords", "Word_", "wording", "other", "words,"};
    // The loop stops at the first length not below bytes and "word" is added after it, so the text
    // is always a little longer than asked.
    for (size_t i = 0; text.size() < bytes; ++i) {
        text += words[i % 6];
        text += ' ';
    }
    return text + "word";
}

void BM_WordAtTheEnd(benchmark::State& state) {
    const std::string text = Prose(static_cast<size_t>(state.range(0)));
    // The text nowhere has the word in capitals, so finding it depends on letter case being
    // ignored.
    const std::string word = "WORD";
    for (auto _ : state)
        benchmark::DoNotOptimize(SearchWord(Bytes(word), Length(word), Bytes(text), Length(text), 1, 0));
    // Counts the real length of the text, not the requested one, which Prose overshoots.
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_WordAtTheEnd)->Range(1 << 10, 1 << 20);

// The same text as above, but with the WordItemNumber flag and the word in lower case, so the two
// timings differ by more than the flag.
void BM_ItemNumber(benchmark::State& state) {
    const std::string text = Prose(static_cast<size_t>(state.range(0)));
    const std::string word = "word";
    for (auto _ : state)
        benchmark::DoNotOptimize(SearchWord(Bytes(word), Length(word), Bytes(text), Length(text), 1, WordItemNumber));
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_ItemNumber)->Range(1 << 10, 1 << 20);

// Looks for an empty word, passed as null with length 0, in a text whose items all have letters.
// Whole items are added, so a range of 1024 gives 171 of them, 1026 bytes.
void BM_EmptyItemScan(benchmark::State& state) {
    std::string text;
    while (text.size() < static_cast<size_t>(state.range(0))) text += "item, ";
    for (auto _ : state) benchmark::DoNotOptimize(SearchWord(nullptr, 0, Bytes(text), Length(text), 1, 0));
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_EmptyItemScan)->Range(1 << 10, 1 << 20);

void BM_TrimmedEqual(benchmark::State& state) {
    const std::string blanks(static_cast<size_t>(state.range(0)) / 4, ' ');
    // For 1024 this is 256 blanks, 512 letters and 256 blanks, against 512 capitals in b. The two
    // are equal only with the blanks dropped and case ignored, and the letters agree to the end,
    // so no early difference cuts the comparison short.
    const std::string a = blanks + std::string(static_cast<size_t>(state.range(0)) / 2, 'a') + blanks;
    const std::string b = std::string(static_cast<size_t>(state.range(0)) / 2, 'A');
    for (auto _ : state) benchmark::DoNotOptimize(TrimmedEqual(Bytes(a), Length(a), Bytes(b), Length(b), 0));
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(a.size() + b.size()));
}
BENCHMARK(BM_TrimmedEqual)->Range(1 << 10, 1 << 20);

void BM_PropertyAfterBlanks(benchmark::State& state) {
    // The name sought differs from this one in case and in having a space for the hyphen. At 1024
    // the blanks make up all but 14 of the 1038 bytes, so they dominate the line.
    const std::string line = std::string(static_cast<size_t>(state.range(0)), ' ') + "Back-Color = 1";
    const std::string name = "back color";
    for (auto _ : state) benchmark::DoNotOptimize(MatchProperty(Bytes(name), Length(name), Bytes(line), Length(line)));
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(line.size()));
}
BENCHMARK(BM_PropertyAfterBlanks)->Range(1 << 10, 1 << 20);

}  // namespace
