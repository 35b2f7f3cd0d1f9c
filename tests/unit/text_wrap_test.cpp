#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "print/text_wrap.h"

using namespace tav;

namespace {

class Recorder final : public ByteWriter {
public:
    bool write(const uint8_t* bytes, uint32_t n) override {
        ++calls;
        // Calls count from 1, so the default failAt of 0 refuses none. A refused call is counted,
        // but its bytes are not kept.
        if (calls == failAt) return false;
        writes.emplace_back(reinterpret_cast<const char*>(bytes), n);
        all += writes.back();
        return true;
    }
    std::vector<std::string> writes;
    std::string all;
    int calls = 0;
    int failAt = 0;
};

// The file as the printing command reads it: pieces of `pieceSize` bytes.
std::string Wrap(const std::string& file, size_t pieceSize = 512) {
    Recorder out;
    TextWrapper wrapper;
    for (size_t at = 0; at < file.size(); at += pieceSize) {
        std::string piece = file.substr(at, pieceSize);
        EXPECT_TRUE(
            wrapper.piece(reinterpret_cast<const uint8_t*>(piece.data()), static_cast<uint32_t>(piece.size()), out));
    }
    EXPECT_TRUE(wrapper.finish(out));
    return out.all;
}

std::string Chars(size_t n, char c = 'x') { return std::string(n, c); }

struct WrapCase {
    const char* name;
    std::string file;
    std::string printed;
};

TEST(TextWrap, Cases) {
    const std::string a80 = Chars(80, 'a');
    // clang-format off
    const std::vector<WrapCase> cases = {
        {"empty file: empty document", "", ""},
        {"a form feed ends the document", "abc", "abc\f"},
        {"a final form feed is not doubled", "abc\f", "abc\f"},
        {"a final Ctrl-Z is dropped", "abc\x1a", "abc\f"},
        {"a file of only Ctrl-Z still gets its form feed", "\x1a", "\f"},
        {"a Ctrl-Z inside the text stays", "a\x1a" "b", "a\x1a" "b\f"},
        {"Ctrl-Z then form feed at the end", "abc\f\x1a", "abc\f"},
        {"80 columns are not broken", a80 + "\r\n", a80 + "\r\n\f"},
        {"the 81st column starts a new line", a80 + "b\r\n", a80 + "\r\nb\r\n\f"},
        {"200 columns without a line end", Chars(200), Chars(80) + "\r\n" + Chars(80) + "\r\n" + Chars(40) + "\f"},
        {"a carriage return past the margin does not break", a80 + "\r\r\n", a80 + "\r\r\n\f"},
        {"a tab is one column", Chars(79) + "\tb", Chars(79) + "\t\r\nb\f"},
        {"a line feed starts the count again", a80 + "\n" + a80 + "\n", a80 + "\n" + a80 + "\n\f"},
        {"a line feed alone at column 81", a80 + "\n", a80 + "\n\f"},
        {"bytes above 127 are columns too", Chars(81, '\xe9'), Chars(80, '\xe9') + "\r\n\xe9\f"},
    };
    // clang-format on
    for (const auto& c : cases) EXPECT_EQ(Wrap(c.file), c.printed) << c.name;
}

TEST(TextWrap, LinesAcrossPieceBoundariesCountAsOne) {
    // 495 bytes of short lines, then one long line straddling byte 512.
    std::string head;
    while (head.size() < 490) head += "0123456789\n";
    // The head stops at 495 bytes, 45 lines of 11, so the first piece holds 17 of these letters
    // and the second 83. The break after 80 therefore falls 63 bytes into the second piece.
    std::string line = Chars(100, 'L');
    EXPECT_EQ(Wrap(head + line), head + Chars(80, 'L') + "\r\n" + Chars(20, 'L') + "\f");

    // Any text without Ctrl-Z prints the same whatever the size of the pieces.
    std::mt19937 random(7);
    // Nine bytes are drawn from, the closing NUL left out; the line feed stands twice and so comes
    // up twice as often.
    const char alphabet[] = "ab \t\r\n\n\f\xe9";
    for (int round = 0; round < 50; ++round) {
        std::string file(random() % 3000, 0);
        for (char& ch : file) ch = random() % 4 == 0 ? alphabet[random() % 9] : 'a' + random() % 26;
        // The files stay under 3000 bytes, so a piece size of 1 << 20 takes each of them whole.
        EXPECT_EQ(Wrap(file, 512), Wrap(file, 1 << 20)) << "round " << round;
        EXPECT_EQ(Wrap(file, 512), Wrap(file, 1)) << "round " << round;
    }
}

TEST(TextWrap, CtrlZAtTheEndOfAnyPieceIsDropped) {
    std::string file;
    while (file.size() < 511) file += "abcdefghi\n";
    // The loop overshoots to 520 bytes; cutting back to 511 leaves a lone letter as the last line,
    // so the tail joins it far from the margin and no break is added.
    file.resize(511);
    file += '\x1a';  // the 512th byte: the last of the first piece
    file += "tail";
    std::string expected = file.substr(0, 511) + "tail\f";
    EXPECT_EQ(Wrap(file), expected);
}

TEST(TextWrap, OneWritePerLineSegmentAndBreak) {
    Recorder out;
    TextWrapper wrapper;
    std::string file = "ab\n" + Chars(81) + "\r\n";
    ASSERT_TRUE(wrapper.piece(reinterpret_cast<const uint8_t*>(file.data()), static_cast<uint32_t>(file.size()), out));
    ASSERT_TRUE(wrapper.finish(out));
    // The joined text could not show this: the 81 columns go out as 80, a break, and then the last
    // x in one write with its own CR LF.
    EXPECT_EQ(out.writes, (std::vector<std::string>{"ab\n", Chars(80), "\r\n", "x\r\n", "\f"}));
}

TEST(TextWrap, AFailedWriteStopsAtOnce) {
    // A long line makes five writes (80, CR LF, 80, CR LF, 40); lines that end in a line
    // feed one each, the last of them ending the piece.
    const struct {
        std::string file;
        int pieceWrites;
    } cases[] = {{Chars(200), 5}, {"ab\ncd\n", 2}, {"ab\ncd", 2}};
    for (const auto& c : cases) {
        const std::string& file = c.file;
        for (int failAt = 1; failAt <= c.pieceWrites + 1; ++failAt) {
            Recorder out;
            out.failAt = failAt;
            TextWrapper wrapper;
            bool sent = wrapper.piece(reinterpret_cast<const uint8_t*>(file.data()), static_cast<uint32_t>(file.size()),
                                      out);
            if (failAt <= c.pieceWrites) {
                EXPECT_FALSE(sent) << failAt;
                EXPECT_EQ(out.calls, failAt) << "nothing is written after a failure";
            } else {
                EXPECT_TRUE(sent);
                EXPECT_FALSE(wrapper.finish(out)) << "the form feed's own write failed";
            }
        }
    }
}

}  // namespace
