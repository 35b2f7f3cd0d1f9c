/*
 * Checks a cipher that is its own inverse, first by direct calls and then through the ENCRYPT and
 * DECRYPT commands. The direct tests pin known outputs and the rules for keys, text length and NUL
 * bytes. The command tests take their expected text from the same direct call, so they cover
 * argument types, storing back and errors rather than the cipher itself. Each command call also
 * goes through the handle check, which makes a leaked or locked block a failure even where the
 * result is right.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>

#include <functional>
#include <vector>

#include "checked_call.h"
#include "files/cipher.h"
#include "host/runtime.h"

using namespace tav;

namespace {

// The text is taken by value because the cipher works in place, and the caller's string stays
// usable for comparison. The key goes in without a length, so it ends at its first NUL, while the
// text has its size passed along and may hold any byte.
std::string Apply(const std::string& key, std::string text) {
    ApplyCipher(key.c_str(), reinterpret_cast<uint8_t*>(text.data()), static_cast<uint32_t>(text.size()));
    return text;
}

std::string Hex(const std::string& s) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    // The byte must be unsigned: a negative char shifted right would give a negative index into
    // digits. For 0xe9 the two lines below add 'e' (14) and '9'.
    for (unsigned char c : s) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

std::string RandomBytes(std::mt19937& random, size_t n) {
    std::string s(n, 0);
    // The remainder is 0 to 254, so the bytes run from 1 to 255. A NUL would cut a key short, and
    // in a text it would upset the search for NUL in the output.
    for (char& c : s) c = static_cast<char>(1 + random() % 255);
    return s;
}

// Pinned outputs: a change to the key schedule would make stored texts unreadable.
TEST(Cipher, KnownAnswers) {
    EXPECT_EQ(Hex(Apply("secret", "Hello, world")), "53629587aa86d30d616e9368");
    EXPECT_EQ(Hex(Apply(std::string(32, '\xff'), "The quick brown fox")), "4a12b00ff9955eee8916eba9430ba53966dd85");
    EXPECT_EQ(Hex(Apply("k\xe9y", "caf\xe9")), "27e89bc9");
}

TEST(Cipher, TwiceGivesTheTextBackAndNeverMakesNul) {
    // The fixed seed repeats the same keys and texts on every run, so a round number in a failure
    // message can be reproduced.
    std::mt19937 random(2024);
    for (int round = 0; round < 500; ++round) {
        // Lengths run from 3, the shortest key that has an effect, to 42, past the 32 bytes that
        // count. The texts below have 0 to 299 bytes, so empty ones can occur.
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
        // With fill \x80 the bytes alone add up to 32 * -128 = -4096 at full length. Length 40
        // goes beyond the part of the key that counts.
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
    // Changes the 32nd byte from 'v' to 'w', which must still matter. Without this line a limit
    // below 32 would pass the test too.
    EXPECT_NE(Apply(head.substr(0, 31) + "w", "some text"), Apply(head, "some text"));
}

TEST(Cipher, ShortKeysLeaveTheTextAlone) {
    // The last key has five bytes in the string but ends at its NUL, so the cipher sees "ab" and
    // treats it as too short.
    for (const std::string& key : {std::string(), std::string("a"), std::string("ab"), std::string("ab\0cd", 5)})
        EXPECT_EQ(Apply(key, "plain text"), "plain text") << key.size();
    EXPECT_NE(Apply("abc", "plain text"), "plain text");
}

TEST(Cipher, OnlyTheFirstByteAndTheSumOfTheKeyCount) {
    // Same first byte, same sum of positions and bytes.
    EXPECT_EQ(Apply("abc", "some text"), Apply("acb", "some text"));
    // "bac" has the same sum as "abc", so only the different first byte can change the result.
    EXPECT_NE(Apply("abc", "some text"), Apply("bac", "some text"));
}

TEST(Cipher, TheStreamDependsOnTheLength) {
    // Both texts start with the same byte under the same key, so a difference in the first output
    // byte can come only from the length, 3 against 4.
    EXPECT_NE(Apply("abc", "abc")[0], Apply("abc", "abcd")[0]);
    EXPECT_EQ(Apply("abc", ""), "");
}

TEST(Cipher, AByteThatWouldBecomeNulStaysAsItIs) {
    // Find, for one key and length, the byte that the stream turns into NUL.
    std::string key = "secret";
    // The probe has to be one byte long like the text checked at the end, since the stream changes
    // with the length.
    std::string zeros(1, '\x01');
    std::string stream = Apply(key, zeros);  // 0x01 ^ s, or 0x01 when s == 0x01
    // The second XOR with 1 takes the probe out again and leaves the stream byte s. If s were
    // 0x5a, the output would be 0x5b and this gives 0x5a, the byte that XORs with s to zero.
    char would = static_cast<char>(stream[0] ^ 0x01);
    if (would == 0) would = 0x01;  // s was 1: the byte 1 itself is the one
    EXPECT_EQ(Apply(key, std::string(1, would)), std::string(1, would));
}

}  // namespace

// --- ENCRYPT and DECRYPT through the reference host -------------------------------

namespace {

using tavhost::Argument;
using tavhost::CallResult;
using tavhost::FieldArg;
using tavhost::Value;
using tavhost::VariableArg;

class CipherCommands : public ::testing::Test {
protected:
    // The member rt is built before this body runs, although it is declared further down. The
    // table has one record, whose second field is empty, and is addressed by its alias people.
    CipherCommands() { EXPECT_EQ(rt.workAreas().openText(2, "name,empty\nAnna Meier,\n", "people"), ""); }
    CallResult Run(const char* command, std::vector<Argument> args) { return tavtest::CallChecked(rt, command, args); }
    // The test framework builds a new fixture for each test, so variables and faults set in one do
    // not reach the next.
    tavhost::Runtime rt{&DispatchAPI};
};

TEST_F(CipherCommands, BothNamesAreTheSameTransformation) {
    const std::string text = "Meet me at the old mill, 9 pm.";
    // The result has to carry the type letter of the text passed in, whichever of the two it is.
    for (char letter : {'C', 'V'}) {
        CallResult e = Run("ENCRYPT", {Value::Text(text, letter), Value::Text("tavrin key")});
        CallResult d = Run("DECRYPT", {Value::Text(text, letter), Value::Text("tavrin key")});
        ASSERT_EQ(e.error, 0);
        EXPECT_EQ(e.value.type, letter);
        EXPECT_EQ(e.value.text, Apply("tavrin key", text));
        EXPECT_EQ(d.value.text, e.value.text);
        EXPECT_EQ(Run("DECRYPT", {Value::Text(e.value.text), Value::Text("tavrin key")}).value.text, text);
    }
    EXPECT_EQ(Run("ENCRYPT", {Value::Text(""), Value::Text("tavrin key")}).value.text, "");
    EXPECT_EQ(Run("ENCRYPT", {Value::Text(text), Value::Text("tk")}).value.text, text) << "a short key";
}

TEST_F(CipherCommands, AVariableIsChangedAndStoredBack) {
    // The loaded copy of either kind of text is the command's, and goes (Run checks).
    for (char letter : {'C', 'V'}) {
        SCOPED_TRACE(letter);
        rt.variables().assign("secret", Value::Text("pay day", letter));
        CallResult e = Run("ENCRYPT", {VariableArg{"secret"}, Value::Text("k3y")});
        ASSERT_EQ(e.error, 0);
        EXPECT_EQ(e.value.type, letter);
        EXPECT_EQ(e.value.text, Apply("k3y", "pay day"));
        EXPECT_EQ(rt.variables().value("secret")->text, e.value.text);
        EXPECT_EQ(rt.variables().value("secret")->type, letter);
        // Works on what the ENCRYPT call above stored in the variable, so it gets the plain text
        // back only if that result was really written.
        EXPECT_EQ(Run("DECRYPT", {VariableArg{"secret"}, Value::Text("k3y")}).value.text, "pay day");
        EXPECT_EQ(rt.variables().value("secret")->text, "pay day");

        Run("ENCRYPT", {VariableArg{"secret"}, Value::Text("k")});
        EXPECT_EQ(rt.variables().value("secret")->text, "pay day") << "a short key stores it back unchanged";
    }
}

// Unlike a variable, a field is only a source: the changed text comes back as the result, with
// type C, and the record keeps its value. An empty field is no error and gives empty text.
TEST_F(CipherCommands, AFieldIsReadAndLeftUnchanged) {
    CallResult e = Run("ENCRYPT", {FieldArg{"people", "name"}, Value::Text("k3y")});
    ASSERT_EQ(e.error, 0);
    EXPECT_EQ(e.value.type, 'C');
    EXPECT_EQ(e.value.text, Apply("k3y", "Anna Meier"));
    EXPECT_EQ(rt.fieldValue("people", "name").text, "Anna Meier");
    CallResult empty = Run("ENCRYPT", {FieldArg{"people", "empty"}, Value::Text("k3y")});
    EXPECT_EQ(empty.error, 0);
    EXPECT_EQ(empty.value.type, 'C');
    EXPECT_EQ(empty.value.text, "");
}

TEST_F(CipherCommands, Errors) {
    rt.variables().assign("number", Value::Integer(7));
    rt.variables().assign("text", Value::Text("abc"));
    struct Case {
        const char* name;
        // Sets up a host failure just before the call. The rows with nullptr need none, as their
        // argument alone causes the error, and an empty function must not be called.
        std::function<void(tavhost::Faults&)> fault;
        Argument text;
        // A negative host code comes back as its positive counterpart, -1001 as 1001. A short read
        // and a missing block both end in 182, and an argument that is no text in 302.
        int32_t error;
    } cases[] = {
        {"an integer", nullptr, Value::Integer(5), 302},
        {"a number", nullptr, Value::Number(1.5, 1), 302},
        {"a variable holding a number", nullptr, VariableArg{"number"}, 302},
        {"a variable that cannot be loaded", [](tavhost::Faults& f) { f.load = -1001; }, VariableArg{"text"}, 1001},
        {"a variable that cannot be stored", [](tavhost::Faults& f) { f.store = -1005; }, VariableArg{"text"}, 1005},
        {"a field without a position", [](tavhost::Faults& f) { f.fieldOffset = -1003; }, FieldArg{"people", "name"},
         1003},
        {"a field read short", [](tavhost::Faults& f) { f.shortRead = true; }, FieldArg{"people", "name"}, 182},
        {"no block for a field", [](tavhost::Faults& f) { f.tableFull = true; }, FieldArg{"people", "name"}, 182},
    };
    for (const auto& c : cases) {
        if (c.fault) c.fault(rt.faults());
        CallResult r = Run("ENCRYPT", {c.text, Value::Text("k3y")});
        EXPECT_EQ(r.error, c.error) << c.name;
        EXPECT_FALSE(r.value.hasValue()) << c.name << ": a value came back with the error";
    }
    EXPECT_EQ(rt.variables().value("text")->text, "abc") << "a failed store is no change the host keeps";
}

}  // namespace
