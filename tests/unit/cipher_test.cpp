#include <gtest/gtest.h>

#include <random>
#include <string>

#include "files/cipher.h"

using namespace tav;

namespace {

std::string Apply(const std::string& key, std::string text) {
    ApplyCipher(key.c_str(), reinterpret_cast<uint8_t*>(text.data()), static_cast<uint32_t>(text.size()));
    return text;
}

std::string Hex(const std::string& s) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (unsigned char c : s) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

std::string RandomBytes(std::mt19937& random, size_t n) {
    std::string s(n, 0);
    for (char& c : s) c = static_cast<char>(1 + random() % 255);
    return s;
}

// Pinned outputs: a change to the key schedule would make stored texts unreadable.
TEST(Cipher, KnownAnswers) {
    EXPECT_EQ(Hex(Apply("secret", "Hello, world")), "5305a07306962a2ec08e5cef");
    EXPECT_EQ(Hex(Apply(std::string(32, '\xff'), "The quick brown fox")), "4a12b00ff9955eee8916eba9430ba53966dd85");
    EXPECT_EQ(Hex(Apply("k\xe9y", "caf\xe9")), "27e89bc9");
}

TEST(Cipher, TwiceGivesTheTextBackAndNeverMakesNul) {
    std::mt19937 random(2024);
    for (int round = 0; round < 500; ++round) {
        std::string key = RandomBytes(random, 3 + random() % 40);
        std::string text = RandomBytes(random, random() % 300);
        std::string once = Apply(key, text);
        ASSERT_EQ(once.size(), text.size());
        EXPECT_EQ(once.find('\0'), std::string::npos) << "round " << round;
        EXPECT_EQ(Apply(key, once), text) << "round " << round;
    }
}

TEST(Cipher, KeysWithTheLowestSumsEndAndAgree) {
    // Bytes above 127 count as negative: the smallest sums a key can have.
    for (char fill : {'\x80', '\x81', '\xff'}) {
        for (size_t k : {3u, 17u, 32u, 40u}) {
            std::string key(k, fill);
            std::string text = "every byte \x01\x7f\x80\xff";
            EXPECT_EQ(Apply(key, Apply(key, text)), text) << k;
        }
    }
}

TEST(Cipher, OnlyTheFirst32KeyBytesCount) {
    std::string head = "0123456789abcdefghijklmnopqrstuv";
    ASSERT_EQ(head.size(), 32u);
    EXPECT_EQ(Apply(head + "xyz", "some text"), Apply(head + "abc", "some text"));
    EXPECT_EQ(Apply(head + "xyz", "some text"), Apply(head, "some text"));
    EXPECT_NE(Apply(head.substr(0, 31) + "w", "some text"), Apply(head, "some text"));
}

TEST(Cipher, ShortKeysLeaveTheTextAlone) {
    for (const std::string& key : {std::string(), std::string("a"), std::string("ab"), std::string("ab\0cd", 5)})
        EXPECT_EQ(Apply(key, "plain text"), "plain text") << key.size();
    EXPECT_NE(Apply("abc", "plain text"), "plain text");
}

TEST(Cipher, OnlyTheFirstByteAndTheSumOfTheKeyCount) {
    // Same first byte, same sum of positions and bytes.
    EXPECT_EQ(Apply("abc", "some text"), Apply("acb", "some text"));
    EXPECT_NE(Apply("abc", "some text"), Apply("bac", "some text"));
}

TEST(Cipher, TheStreamDependsOnTheLength) {
    EXPECT_NE(Apply("abc", "abc")[0], Apply("abc", "abcd")[0]);
    EXPECT_EQ(Apply("abc", ""), "");
}

TEST(Cipher, AByteThatWouldBecomeNulStaysAsItIs) {
    // Find, for one key and length, the byte that the stream turns into NUL.
    std::string key = "secret";
    std::string zeros(1, '\x01');
    std::string stream = Apply(key, zeros);  // 0x01 ^ s, or 0x01 when s == 0x01
    char would = static_cast<char>(stream[0] ^ 0x01);
    if (would == 0) would = 0x01;  // s was 1: the byte 1 itself is the one
    EXPECT_EQ(Apply(key, std::string(1, would)), std::string(1, would));
}

}  // namespace
