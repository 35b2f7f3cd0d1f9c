/*
 * Reads CSV text into tables, one for each work area, and finds them again by area, alias or
 * channel. openText() joins all cells into one byte string and gives each record the offsets and
 * lengths into it; cell() then picks the one at the record pointer, which go() moves. Record
 * numbers start at 1, field numbers at 0.
 */
#include "work_areas.h"

#include <fstream>
#include <sstream>

#include "csv.h"
#include "names.h"

namespace tavhost {

std::optional<uint32_t> Table::field(std::string_view name) const {
    std::string folded = FoldName(name);
    for (uint32_t i = 0; i < fields.size(); ++i)
        if (fields[i] == folded) return i;
    return std::nullopt;
}

std::optional<Cell> Table::cell(uint32_t field) const {
    // current starts at 1 even in a table without records, so the last test is what turns that
    // case away.
    if (field >= fields.size() || current == 0 || current > records.size()) return std::nullopt;
    return records[current - 1][field];
}

std::string WorkAreas::open(int area, const std::string& path, std::string_view alias) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return "cannot open " + path;
    std::ostringstream text;
    text << file.rdbuf();
    return openText(area, text.str(), alias, path);
}

std::string WorkAreas::openText(int area, std::string_view csv, std::string_view alias, std::string path) {
    if (area < 1 || area > LastArea) return "work area " + std::to_string(area) + " does not exist";
    std::string folded = FoldName(alias);
    if (folded.empty()) return "a table needs an alias";
    int holder = areaOf(folded);
    // Reopening an area under the alias it already has is allowed; only another area's hold on the
    // alias refuses.
    if (holder != 0 && holder != area) return "alias " + folded + " is in use in work area " + std::to_string(holder);

    std::vector<CsvRow> rows;
    std::string error;
    if (!ParseCsv(csv, rows, error)) return path + ": " + error;
    if (rows.empty()) return path + ": no field names";

    Table t;
    t.path = std::move(path);
    t.alias = folded;
    for (const std::string& name : rows[0]) {
        std::string field = FoldName(name);
        while (!field.empty() && field.back() == ' ') field.pop_back();
        while (!field.empty() && field.front() == ' ') field.erase(field.begin());
        if (field.empty() || t.field(field)) return t.path + ": field names must be present and distinct";
        t.fields.push_back(std::move(field));
    }
    for (size_t r = 1; r < rows.size(); ++r) {
        if (rows[r].size() > t.fields.size())
            return t.path + ": record " + std::to_string(r) + " has more cells than there are fields";
        std::vector<Cell> record;
        for (size_t f = 0; f < t.fields.size(); ++f) {
            // A short row leaves its last fields empty.
            const std::string empty;
            const std::string& contents = f < rows[r].size() ? rows[r][f] : empty;
            // The offset is the stream's length before the append. With two fields, the row ab,c
            // gives offsets 0 and 2; a second row holding only d gives 3, and then 4 with length
            // 0.
            record.push_back({static_cast<uint32_t>(t.bytes.size()), static_cast<uint32_t>(contents.size())});
            t.bytes += contents;
        }
        t.records.push_back(std::move(record));
    }
    // Stored only once everything has parsed, so a failed open leaves the area's former table in
    // place. The new table starts with its record pointer at 1 and its channel position at 0.
    tables_[area] = std::move(t);
    return {};
}

bool WorkAreas::go(int area, uint32_t record) {
    Table* t = table(area);
    if (t == nullptr || record < 1 || record > t->records.size()) return false;
    t->current = record;
    return true;
}

Table* WorkAreas::table(int area) {
    auto found = tables_.find(area);
    return found == tables_.end() ? nullptr : &found->second;
}

const Table* WorkAreas::table(int area) const {
    auto found = tables_.find(area);
    return found == tables_.end() ? nullptr : &found->second;
}

int WorkAreas::areaOf(std::string_view alias) const {
    std::string folded = FoldName(alias);
    for (const auto& [area, t] : tables_)
        if (t.alias == folded) return area;
    return 0;
}

uint32_t WorkAreas::channel(int area) const { return table(area) ? ChannelBase + static_cast<uint32_t>(area) : 0; }

Table* WorkAreas::byChannel(uint32_t channel) {
    // ChannelBase itself would be area 0, which openText() never fills; 0x101 is area 1.
    if (channel <= ChannelBase || channel > ChannelBase + LastArea) return nullptr;
    return table(static_cast<int>(channel - ChannelBase));
}

}  // namespace tavhost
