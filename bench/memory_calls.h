// How many calls of the system's global memory functions one call of each case makes, told
// apart by whose they are, beside the fewest the interface allows the command. The library
// makes its calls both for its own work and on the host's requests 2, 4 and 6 (which this
// host makes while it serves a result, a load or a store), and the host makes some of its
// own (the size of a block it copies out of); only the first are the command's. The program
// (bench/memory_calls.cpp) counts natively inside the shim, and under Wine from Wine's relay
// trace of the DLL's calls.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

#include "command_cases.h"

namespace tavbench {

struct MemoryCalls {
    uint32_t lock = 0;
    uint32_t unlock = 0;
    uint32_t alloc = 0;
    uint32_t free = 0;
    uint32_t realloc = 0;
    uint32_t size = 0;
    uint32_t other = 0;  // GlobalCompact, GlobalFlags

    uint32_t total() const { return lock + unlock + alloc + free + realloc + size + other; }
    bool operator==(const MemoryCalls&) const = default;
    MemoryCalls& operator+=(const MemoryCalls& more);
    // "L2 U2 A1 F1": the nonzero counts, lettered; "-" for none.
    std::string letters() const;
};

// Where a system call stands when it is made, and so whose it is.
enum class Phase : uint8_t {
    Outside = 0,  // the host, between requests
    Command = 1,  // the library inside request 1 and outside any service: the command's own
    Host = 2,     // the host inside a service the command asked for
    Served = 3,   // the library on one of the host's requests (2, 4, 6)
};

// One counted call: a case (or the fresh block baseline) at a size and in a form.
struct CountedRow {
    Row row;
    MemoryCalls command;  // the command's own
    MemoryCalls served;   // the library's, on the host's requests
    MemoryCalls host;     // the host's own, during services and between requests
    char resultType = 0;  // what the command answered: a type letter, 0 for nothing
    uint32_t resultLength = 0;
    bool counted = false;

    MemoryCalls& of(Phase phase);
};

// Every row of the time tables but the memchr and memcpy baselines, which make no memory
// calls: the fresh block stays, to show what the host's own block costs.
std::vector<Row> MemoryRows();

// The fewest calls the interface allows the command for this call, and why.
struct Fewest {
    MemoryCalls calls;
    std::string why;
};
Fewest FewestFor(const CountedRow& row);

// The table: one line per case and form (per size where the sizes disagree).
void PrintMemoryTable(std::ostream& out, const std::string& title, const std::vector<CountedRow>& rows);
// One line per row and owner, "label<TAB>owner<TAB>counts", for scripts to set side by side.
void PrintMemoryRaw(std::ostream& out, const std::vector<CountedRow>& rows);

// --- under Wine -------------------------------------------------------------------------
// The program under Wine marks where each counted call and each phase begins with a call of
// GlobalCompact, which does nothing on Win32, with a number of this form: the relay trace
// shows it in its place among the DLL's calls.
constexpr uint32_t MarkBase = 0x7A000000;
constexpr uint32_t MarkBegin = 8;  // a counted call begins; the row's index rides along
constexpr uint32_t MarkEnd = 9;
inline uint32_t Mark(uint32_t rowIndex, uint32_t event) { return MarkBase | (rowIndex << 4) | event; }

// Its standard output names the modules' address ranges and each row it ran:
//   module dll BASE END        (hexadecimal, END excluded; also "module exe")
//   row INDEX TYPE LENGTH LABEL
// Fills `rows` (matched by label) from those lines and the relay trace; false with a
// message when they do not fit together.
bool ReadWineCounts(std::istream& relay, std::istream& lines, std::vector<CountedRow>& rows, std::string& error);

}  // namespace tavbench
