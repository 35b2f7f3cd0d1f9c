// Literal parsing and printing of the shell's values.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "host/values.h"

using namespace tavhost;

TEST(HostCurrency, ParsesExactlyWithoutRounding) {
    // Values are counted in ten-thousandths: "7" becomes 70000 and "-0.0001" becomes -1. The last
    // literal gives 9007199254740993, which is 2 to the power 53 plus 1 and the first whole number
    // a double cannot hold.
    struct Case {
        const char* literal;
        int64_t scaled;
    } cases[] = {
        {"-12345.6789", -123456789},
        {"1234.5678", 12345678},
        {"7", 70000},
        {"0.5", 5000},
        {"-0.0001", -1},
        {"0", 0},
        {"922337203685477.5807", std::numeric_limits<int64_t>::max()},
        {"-922337203685477.5808", std::numeric_limits<int64_t>::min()},
        // Through a double this would come out as ...5808 or ...5807 plus noise.
        {"-922337203685477.5807", std::numeric_limits<int64_t>::min() + 1},
        {"900719925474.0993", 9007199254740993},
    };
    for (const Case& c : cases) {
        auto parsed = ParseCurrency(c.literal);
        // The test has to stop here on failure, because the next line reads the parsed value.
        ASSERT_TRUE(parsed.has_value()) << c.literal;
        EXPECT_EQ(*parsed, c.scaled) << c.literal;
    }
}

TEST(HostCurrency, RefusesWhatIsNotExact) {
    // The first two lie one step outside the 64-bit range at either end, and "1.23456" has a
    // decimal too many. The rest are malformed: digits are needed on both sides of a point, and
    // exponents are not accepted.
    for (const char* literal : {"922337203685477.5808", "-922337203685477.5809", "99999999999999999999", "1.23456",
                                "1.", ".5", "", "-", "1e3", "12a"})
        EXPECT_FALSE(ParseCurrency(literal).has_value()) << literal;
}

TEST(HostCurrency, PrintsFourDecimalsAndTheSmallestValue) {
    EXPECT_EQ(FormatCurrency(-123456789), "$-12345.6789");
    EXPECT_EQ(FormatCurrency(70000), "$7.0000");
    // The whole part is zero here, so the minus sign cannot come from it and has to be written
    // separately.
    EXPECT_EQ(FormatCurrency(-1), "$-0.0001");
    EXPECT_EQ(FormatCurrency(std::numeric_limits<int64_t>::min()), "$-922337203685477.5808");
    EXPECT_EQ(FormatCurrency(std::numeric_limits<int64_t>::max()), "$922337203685477.5807");
}

TEST(HostPrinting, QuotesEveryByteVisibly) {
    // The bytes are a std::string so that one case can contain a zero byte, which needs its length
    // given. Space and "~" are the two ends of printable ASCII and stay as they are, while bytes
    // from 0x80 up are escaped one by one, even where they form a UTF-8 character.
    struct Case {
        std::string bytes;
        const char* printed;
    } cases[] = {
        {"plain", "\"plain\""},
        {"", "\"\""},
        {"a\"b\\c", "\"a\\\"b\\\\c\""},
        {"\r\n\t", "\"\\r\\n\\t\""},
        {std::string("x\0y", 3), "\"x\\0y\""},
        {"\x01\x1f\x7f", "\"\\x01\\x1f\\x7f\""},
        {"\x80\xc3\xa9\xff", "\"\\x80\\xc3\\xa9\\xff\""},
        {" ~", "\" ~\""},
    };
    for (const Case& c : cases) EXPECT_EQ(QuoteText(c.bytes), c.printed);
}

TEST(HostPrinting, PrintsEachKind) {
    EXPECT_EQ(FormatValue(Value::None()), "(none)");
    EXPECT_EQ(FormatValue(Value::Text("x", 'H')), "\"x\"");
    EXPECT_EQ(FormatValue(Value::Integer(-7)), "-7");
    EXPECT_EQ(FormatValue(Value::Number(1.5, 1)), "1.5");
    // The sum is slightly more than 0.3 as a double, and that excess must not show in the output.
    EXPECT_EQ(FormatValue(Value::Number(0.1 + 0.2, 1)), "0.3");
    EXPECT_EQ(FormatValue(Value::Logical(true)), ".T.");
    EXPECT_EQ(FormatValue(Value::Logical(false)), ".F.");
    EXPECT_EQ(FormatValue(Value::Currency(5000)), "$0.5000");
    EXPECT_EQ(FormatError(9), "error 9: missing references");
    EXPECT_EQ(FormatError(182), "error 182: out of memory");
    EXPECT_EQ(FormatError(302), "error 302: wrong type");
    // An error number without a known text is printed alone, with no colon after it.
    EXPECT_EQ(FormatError(5), "error 5");
}
