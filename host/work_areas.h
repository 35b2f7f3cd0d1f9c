// Work areas with the tables open in them. Each table is laid out as one byte stream,
// every cell of every record one after the other, so that the offsets the library is
// given are real positions that it then reads through the area's channel.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavhost {

struct Cell {
    uint32_t offset = 0;  // in the table's byte stream
    uint32_t length = 0;
};

struct Table {
    std::string path;
    std::string alias;                       // folded
    std::vector<std::string> fields;         // folded, in file order
    std::string bytes;                       // the byte stream
    std::vector<std::vector<Cell>> records;  // records[r - 1][field]
    uint32_t current = 1;                    // the record pointer
    uint32_t position = 0;                   // where the channel reads next

    std::optional<uint32_t> field(std::string_view name) const;
    // The cell of a field in the current record; nullopt for a field that does not
    // exist or a table without records.
    std::optional<Cell> cell(uint32_t field) const;
    std::string_view contents(const Cell& cell) const {
        return std::string_view(bytes).substr(cell.offset, cell.length);
    }
};

class WorkAreas {
public:
    static constexpr int LastArea = 32767;

    // Opens the CSV file in the area, closing what was open there. Returns "" or a message.
    std::string open(int area, const std::string& path, std::string_view alias);
    // The same, from the file's text.
    std::string openText(int area, std::string_view csv, std::string_view alias, std::string path = {});
    bool go(int area, uint32_t record);

    Table* table(int area);
    const Table* table(int area) const;
    int areaOf(std::string_view alias) const;  // 0 when no area has that alias
    const std::map<int, Table>& tables() const { return tables_; }

    // Channels stand apart from area numbers, so that a channel passed where an area
    // belongs (or the reverse) finds nothing.
    static constexpr uint32_t ChannelBase = 0x100;
    uint32_t channel(int area) const;  // 0 when no table is open there
    Table* byChannel(uint32_t channel);

private:
    std::map<int, Table> tables_;
};

}  // namespace tavhost
