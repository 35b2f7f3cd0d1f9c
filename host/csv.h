// The comma-separated files that USE opens: plain comma splitting, with a quoted cell
// "..." that may hold commas, line breaks and "" for a quote.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tavhost {

using CsvRow = std::vector<std::string>;

// Rows of cells; LF or CR LF ends a row, and empty lines are skipped. False, with a
// message, on a quote left open or text after a closing quote.
bool ParseCsv(std::string_view text, std::vector<CsvRow>& rows, std::string& error);

}  // namespace tavhost
