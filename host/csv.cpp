/*
 * Splits the text in one pass: the loop collects characters into a cell, while endCell and endRow
 * move finished cells and rows out. An inner loop reads quoted cells, so commas and line breaks
 * inside them never reach the row logic. On failure the rows finished so far stay in the list.
 */
#include "csv.h"

namespace tavhost {

bool ParseCsv(std::string_view text, std::vector<CsvRow>& rows, std::string& error) {
    rows.clear();
    CsvRow row;
    std::string cell;
    // Needed because a line holding only "" also leaves both cell and row empty, yet counts as a
    // row.
    bool rowStarted = false;  // an empty line is no row
    int line = 1;
    size_t i = 0;

    auto endCell = [&] {
        row.push_back(std::move(cell));
        // A moved-from string has an unspecified value, and the quote test needs an empty cell.
        cell.clear();
    };
    auto endRow = [&] {
        if (rowStarted) {
            // No comma follows the last cell: "a," gives "a" at the comma and an empty cell here.
            endCell();
            rows.push_back(std::move(row));
        }
        row.clear();
        rowStarted = false;
    };

    while (i < text.size()) {
        char c = text[i];
        if (c == '"' && cell.empty()) {
            // A quoted cell runs to the quote that is not doubled.
            rowStarted = true;
            int opened = line;
            ++i;
            for (;;) {
                if (i >= text.size()) {
                    error = "line " + std::to_string(opened) + ": a quoted cell is not closed";
                    return false;
                }
                if (text[i] == '"') {
                    if (i + 1 < text.size() && text[i + 1] == '"') {
                        cell += '"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                if (text[i] == '\n') ++line;
                cell += text[i++];
            }
            bool atEnd = i >= text.size() || text[i] == ',' || text[i] == '\n' ||
                         (text[i] == '\r' && (i + 1 >= text.size() || text[i + 1] == '\n'));
            if (!atEnd) {
                error = "line " + std::to_string(line) + ": text after a closing quote";
                return false;
            }
            continue;
        }
        if (c == ',') {
            rowStarted = true;
            endCell();
        } else if (c == '\n') {
            endRow();
            ++line;
        } else if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            // the LF that follows ends the row
        } else {
            rowStarted = true;
            cell += c;
        }
        ++i;
    }
    // Adds a last row that has no line break; after a final LF it adds nothing.
    endRow();
    return true;
}

}  // namespace tavhost
