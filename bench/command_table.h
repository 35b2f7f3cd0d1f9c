// The table both command programs print: each case's time per call beside the baselines
// measured over the same bytes in the same run, as ratios; each case over its floor at
// every size; and the hard inputs' time per byte at two sizes.
#pragma once

#include <cstddef>
#include <map>
#include <ostream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "command_cases.h"

namespace tavbench {

// What a case is set against in the table: the least work of its kind over the same
// bytes, as a sum of baselines measured in the run (each at a size), or of another case's time
// in the run (BEFOREATC's floor holds AFTERATC's search).
struct FloorPart {
    Baseline baseline;
    size_t bytes;
    const Case* c = nullptr;  // when set, this case's time as a value at `bytes`
};
struct Floor {
    std::string name;  // empty: the case has none (MYTEST)
    std::vector<FloorPart> parts;
};
Floor FloorOf(const Case& c, Form form, size_t bytes);

class Table {
public:
    // A baseline measured again keeps its faster time.
    void addBaseline(Baseline baseline, size_t bytes, double nanoseconds);
    void addCase(const Case& c, Form form, size_t bytes, double nanoseconds);
    // Human-readable, one row per case, form and size.
    void print(std::ostream& out) const;
    // One line per measurement, "name<TAB>form<TAB>bytes<TAB>ns", for scripts to join.
    void printRaw(std::ostream& out) const;

private:
    struct Row {
        const Case* c;
        Form form;
        size_t bytes;
        double nanoseconds;
    };
    std::map<std::pair<int, size_t>, double> baselines_;
    std::vector<Row> rows_;
};

}  // namespace tavbench
