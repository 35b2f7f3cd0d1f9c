// What the tests of the vector scans share: a fixture that runs a test on each vector path
// (skipping, by name, a path this processor lacks), texts with guards on both sides, and the
// hard texts: the lengths around the vector widths, at every alignment, and runs longer
// than a block.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <ostream>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "guarded_text.h"
#include "text/engine/kernels.h"

namespace tav {
inline void PrintTo(VectorPath path, std::ostream* os) { *os << VectorPathName(path); }
}  // namespace tav

namespace tavtest {

// A test of fixture `Base` on one vector path: instantiate it over tav::EveryVectorPath with
// VectorPathTestName. A path the processor lacks skips the test by name; after the test the
// kernels are back on the path the library chose when it loaded.
template <typename Base>
class OnVectorPathOf : public Base, public ::testing::WithParamInterface<tav::VectorPath> {
protected:
    void SetUp() override {
        Base::SetUp();
        if (!tav::UseVectorPath(this->GetParam()))
            GTEST_SKIP() << "this processor or system has no " << tav::VectorPathName(this->GetParam())
                         << ": its kernels cannot run here";
    }
    void TearDown() override {
        EXPECT_TRUE(tav::UseVectorPath(tav::BestVectorPath()));
        Base::TearDown();
    }
};
using OnVectorPath = OnVectorPathOf<::testing::Test>;

inline std::string VectorPathTestName(const ::testing::TestParamInfo<tav::VectorPath>& info) {
    return tav::VectorPathName(info.param);
}

// --- the hard texts ------------------------------------------------------------------------

// The lengths where the kernels' pieces of 16, 32, 64 and 128 bytes and their tails meet.
inline const std::vector<int32_t> EdgeLengths = {0,  1,  2,  3,  15, 16, 17, 31, 32,  33,  47,
                                                 48, 49, 63, 64, 65, 95, 96, 97, 127, 128, 129};

inline std::string Cycle(const std::string& unit, int32_t n) {
    std::string s;
    while (static_cast<int32_t>(s.size()) < n) s += unit;
    s.resize(static_cast<size_t>(n));
    return s;
}

// n bytes of `fill` with `inner` in their middle, as much of it as fits.
inline std::string Around(const std::string& fill, const std::string& inner, int32_t n) {
    const int32_t k = std::min(n, static_cast<int32_t>(inner.size()));
    const int32_t before = (n - k) / 2;
    return Cycle(fill, before) + inner.substr(0, static_cast<size_t>(k)) + Cycle(fill, n - k - before);
}

// The pieces one after another (appended: GCC 12 warns of an overlap in "text" + std::string,
// its bug 105329).
inline std::string Joined(std::initializer_list<std::string> pieces) {
    std::string s;
    for (const std::string& piece : pieces) s += piece;
    return s;
}

// The text with its first, or last, byte (where it has one) replaced.
inline std::string Starting(std::string s, char first) {
    if (!s.empty()) s.front() = first;
    return s;
}
inline std::string Ending(std::string s, char last) {
    if (!s.empty()) s.back() = last;
    return s;
}

// Bytes of every kind that one scanner or another tells apart.
inline const std::string MixedBytes(" \t\r\n\v\f\x1a\0,;|:/.-+0129aAzZ_=<>\x7f\x80\xc9\xe9\xff", 34);

// n bytes drawn from `alphabet`, the same for the same n and seed.
inline std::string Drawn(int32_t n, uint32_t seed, const std::string& alphabet = MixedBytes) {
    std::mt19937 random(seed + static_cast<uint32_t>(n));
    std::string s(static_cast<size_t>(n), ' ');
    for (char& c : s) c = alphabet[random() % alphabet.size()];
    return s;
}

// A text made at any length, each over what one scanner or another passes over or stops at.
struct TextShape {
    const char* name;
    std::string (*make)(int32_t n);
};

inline const std::vector<TextShape>& TextShapes() {
    // clang-format off
    static const std::vector<TextShape> shapes = {
        {"blanks of every kind", [](int32_t n) { return Cycle(std::string(" \t\r\n\v\f\x1a\0", 8), n); }},
        {"a word amid spaces", [](int32_t n) { return Around(" ", "ab", n); }},
        {"spaces, then a letter", [](int32_t n) { return Ending(Cycle(" ", n), 'x'); }},
        {"a letter, then TABs", [](int32_t n) { return Starting(Cycle("\t", n), 'x'); }},
        {"zeros and blanks, then a digit", [](int32_t n) { return Ending(Cycle("0 0\t00", n), '7'); }},
        {"signs and zeros, then a digit", [](int32_t n) { return Ending(Cycle("+-.0", n), '5'); }},
        {"a first line, a CR, a second", [](int32_t n) { return Cycle("ab ", n / 2) + Cycle("\rcd  ", n - n / 2); }},
        {"CR LF lines", [](int32_t n) { return Cycle("ab\r\n", n); }},
        {"line feeds around a letter", [](int32_t n) { return Around("\n", "z", n); }},
        {"CRs, then line feeds", [](int32_t n) { return Joined({Cycle("\r", n / 2), Cycle("\n", n - n / 2)}); }},
        {"commas", [](int32_t n) { return Cycle(",", n); }},
        {"tokens", [](int32_t n) { return Cycle("a b\tc,d;;e  f ,g", n); }},
        {"a name, then a sign", [](int32_t n) { return Ending(Cycle("ab_c.d9", n), '#'); }},
        {"high bytes, NULs and blanks", [](int32_t n) { return Cycle(std::string("\xe9\0\xff \x80" "a\xc1", 7), n); }},
        {"words of a list", [](int32_t n) { return Cycle("ab, Ab;word|a,b ", n); }},
        {"near-matches, then the match", [](int32_t n) { return n < 4 ? Cycle("aaab", n) : Cycle("aaab", n - 4) + "word"; }},
        {"a property line", [](int32_t n) { return Around(" ", "Back-Color = 1", n); }},
        {"a mix of everything", [](int32_t n) { return Drawn(n, 1); }},
        {"another mix", [](int32_t n) { return Drawn(n, 2); }},
    };
    // clang-format on
    return shapes;
}

struct NamedText {
    const char* name;
    std::string text;
};

// Runs longer than a block of every kernel, in the middle of a text and on their own.
inline const std::vector<NamedText>& LongTexts() {
    static const std::vector<NamedText> texts = {
        {"250 line feeds in the middle", Joined({"ab", std::string(250, '\n'), "cd"})},
        {"300 CRs", std::string(300, '\r')},
        {"CRs, then 250 line feeds", Joined({std::string(100, '\r'), std::string(250, '\n')})},
        {"lines, then 250 line feeds", Joined({Cycle("ab\r", 150), std::string(250, '\n')})},
        {"long runs of blanks inside", Joined({"x", std::string(300, ' '), "y", std::string(300, '\t')})},
        {"600 spaces", std::string(600, ' ')},
        {"300 zeros, then digits", Joined({std::string(300, '0'), "12"})},
        {"300 commas", std::string(300, ',')},
        {"separators and blanks", Cycle(", ", 300)},
        {"tokens far apart", Joined({"a", std::string(200, ' '), "b", std::string(200, '\t'), ",c"})},
        {"300 high bytes", std::string(300, '\xe9')},
        {"a long first line", Joined({std::string(300, 'a'), "\rb"})},
        {"gaps of hyphens and spaces", Joined({"Back", Cycle("- ", 300), "Color =1"})},
        {"a long mix", Drawn(700, 3)},
    };
    return texts;
}

// --- the byte classes ------------------------------------------------------------------------

struct NamedClass {
    const char* name;
    tav::ByteClass byteClass;
    std::string alphabet;  // members and others, for a text drawn to test the class
};

// Classes of every form the kernels test: one range to eight, their complement, too many
// ranges either way (the table), bytes of a text few and many, nothing and everything.
inline const std::vector<NamedClass>& Classes() {
    using tav::ByteClass;
    // clang-format off
    static const std::vector<NamedClass> classes = {
        {"blanks", ClassOf(tav::Blanks), std::string(" \t\r\n\v\f\x1a\0" "ab,9\xe9", 13)},
        {"line blanks", ClassOf(tav::LineBlanks), std::string("\r\n\v\f\x1a\0 \tab", 10)},
        {"CR", ClassOf(tav::ByteSet{'\r'}), "\r\nab"},
        {"a name's", ByteClass::Of([](uint8_t b) { return tav::IsIdentifier(b); }), "az_09.-# \xff"},
        {"not a name's", ByteClass::Of([](uint8_t b) { return !tav::IsIdentifier(b); }), "az_09.-# \xff"},
        {"high bytes", ByteClass::Of([](uint8_t b) { return b >= 0xC0; }), "a\xc0\xff\x7f\x80"},
        {"eight ranges", ByteClass::Of([](uint8_t b) { return b < 128 && b % 16 == 1; }), "aqb \x11\x81\x02"},
        {"nine ranges", ByteClass::Of([](uint8_t b) { return b < 144 && b % 16 == 1; }), "aqb \x11\x81\x91\x02"},
        {"odd bytes", ByteClass::Of([](uint8_t b) { return (b & 1) != 0; }), "abcdef\x81\x82"},
        {"a few given bytes", ByteClass::OfBytes(reinterpret_cast<const uint8_t*>("|\xe9;"), 3), "|;\xe9 a"},
        {"many given bytes", ByteClass::OfBytes(reinterpret_cast<const uint8_t*>("0123456789+-.\t"), 14), "09+-.\tab ,"},
        {"nothing", ByteClass::Of([](uint8_t) { return false; }), "ab"},
        {"everything", ByteClass::Of([](uint8_t) { return true; }), "ab"},
    };
    // clang-format on
    return classes;
}

inline const tav::ByteClass& ClassNamed(const std::string& name) {
    for (const NamedClass& c : Classes())
        if (name == c.name) return c.byteClass;
    throw std::invalid_argument("no class named " + name);
}

// Calls check(text, alignment) for every shape at every edge length and every long text,
// each at every alignment, until a check fails.
template <typename Check>
void ForEveryHardText(Check check) {
    auto run = [&](const char* name, const std::string& text) {
        for (size_t alignment = 0; alignment < 32; ++alignment) {
            SCOPED_TRACE(std::string(name) + ", length " + std::to_string(text.size()) + ", alignment " +
                         std::to_string(alignment));
            const GuardedText guarded(text, alignment);
            check(guarded, alignment);
            if (::testing::Test::HasFailure()) return false;
        }
        return true;
    };
    for (const TextShape& shape : TextShapes())
        for (int32_t n : EdgeLengths)
            if (!run(shape.name, shape.make(n))) return;
    for (const NamedText& t : LongTexts())
        if (!run(t.name, t.text)) return;
}

}  // namespace tavtest
