// The CSV reader and the byte stream a table is read from.
#include <gtest/gtest.h>

#include "host/csv.h"
#include "host/work_areas.h"

using namespace tavhost;

TEST(HostCsv, SplitsRowsAndCells) {
    struct Case {
        const char* text;
        std::vector<CsvRow> rows;
    } cases[] = {
        {"a,b\n1,2\n", {{"a", "b"}, {"1", "2"}}},
        {"a,b\r\n1,2", {{"a", "b"}, {"1", "2"}}},
        {"a,,\n", {{"a", "", ""}}},
        {"\"x, y\",\"say \"\"hi\"\"\"\n", {{"x, y", "say \"hi\""}}},
        {"\"\"\n", {{""}}},
        {"\"two\nlines\",z\n", {{"two\nlines", "z"}}},
        {"a\n\n\nb\n", {{"a"}, {"b"}}},
        {"a \"q\" b\n", {{"a \"q\" b"}}},  // a quote inside an unquoted cell is a byte like any other
        {"x\ry\n", {{"x\ry"}}},
        {"", {}},
    };
    for (const Case& c : cases) {
        std::vector<CsvRow> rows;
        std::string error;
        ASSERT_TRUE(ParseCsv(c.text, rows, error)) << c.text << ": " << error;
        EXPECT_EQ(rows, c.rows) << c.text;
    }
}

TEST(HostCsv, RefusesBrokenQuotes) {
    // The first text never closes its quote; the second goes on with a byte after the closing
    // quote that is neither a comma nor a line end.
    for (const char* text : {"\"open\n", "a,\"b\"c\n"}) {
        std::vector<CsvRow> rows;
        std::string error;
        EXPECT_FALSE(ParseCsv(text, rows, error)) << text;
        EXPECT_FALSE(error.empty());
    }
}

TEST(HostWorkAreas, CellsAreRealPositionsInTheStream) {
    WorkAreas areas;
    ASSERT_EQ(areas.openText(3, "id,name\n1,Anna\n22,\n333,Bo\n", "people"), "");
    const Table& t = *areas.table(3);
    // The stream holds the cells alone, without header, commas or line ends. The empty name of
    // record 2 therefore has length 0 at offset 7, where record 3 begins.
    EXPECT_EQ(t.bytes, "1Anna22333Bo");
    EXPECT_EQ(t.fields, (std::vector<std::string>{"ID", "NAME"}));
    ASSERT_EQ(t.records.size(), 3u);
    struct Expect {
        uint32_t record, field, offset, length;
    } cells[] = {{1, 0, 0, 1}, {1, 1, 1, 4}, {2, 0, 5, 2}, {2, 1, 7, 0}, {3, 0, 7, 3}, {3, 1, 10, 2}};
    for (const Expect& e : cells) {
        // Record numbers start at 1 and field indexes at 0.
        Cell c = t.records[e.record - 1][e.field];
        EXPECT_EQ(c.offset, e.offset) << e.record << "." << e.field;
        EXPECT_EQ(c.length, e.length) << e.record << "." << e.field;
    }
    EXPECT_EQ(areas.areaOf("PeOpLe"), 3);
    EXPECT_EQ(areas.channel(3), WorkAreas::ChannelBase + 3);
    EXPECT_EQ(areas.byChannel(3), nullptr);  // an area number is no channel
    EXPECT_TRUE(areas.go(3, 3));
    // cell() reads the current record, so this depends on the go(3, 3) above: field 1 is the 2
    // bytes at offset 10.
    EXPECT_EQ(t.contents(*t.cell(1)), "Bo");
    // Records run from 1 to 3, so both neighbours of the range are refused.
    EXPECT_FALSE(areas.go(3, 4));
    EXPECT_FALSE(areas.go(3, 0));
}

TEST(HostWorkAreas, ShortRowsHaveEmptyCellsAndLongRowsAreRefused) {
    WorkAreas areas;
    // The row "x" gives one cell for three fields; the other two exist with length 0.
    ASSERT_EQ(areas.openText(1, "a,b,c\nx\n", "t"), "");
    EXPECT_EQ(areas.table(1)->records[0][2].length, 0u);
    EXPECT_NE(areas.openText(2, "a\nx,y\n", "u"), "");
    EXPECT_NE(areas.openText(2, "a,A\n", "u"), "");  // names are case-insensitive
    EXPECT_NE(areas.openText(2, "a\n", "t"), "");    // the alias is in use in area 1
    EXPECT_NE(areas.openText(0, "a\n", "v"), "");
    // An alias clashes only with other areas. The new table replaces the old one, and a header
    // alone gives no records.
    EXPECT_EQ(areas.openText(1, "z\n", "t"), "");  // the same area may open another table
    EXPECT_EQ(areas.table(1)->records.size(), 0u);
}
