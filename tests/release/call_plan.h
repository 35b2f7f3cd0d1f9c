// One call of the library as a host makes it, drawn at random but the same for every run
// of a seed: the command (or a request on the handle and slot tables), the argument
// count and records, and everything the scripted host will answer while it runs: the
// variables and table fields the references name, the windows, the names, the services
// that refuse, and how many free slots the handle table has.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace release {

// A deterministic generator (splitmix64): the same numbers on every machine and build.
class Rng {
public:
    explicit Rng(uint64_t seed) : state_(seed) {}
    // Call `index` of seed `seed` draws from a stream of its own, so that one call can be
    // made again without the calls before it.
    static Rng ForCall(uint64_t seed, uint64_t index);

    uint64_t next();
    uint32_t below(uint32_t n) { return n == 0 ? 0 : static_cast<uint32_t>(next() % n); }
    int32_t between(int32_t low, int32_t high) {  // both included
        return static_cast<int32_t>(low + static_cast<int64_t>(next() % (static_cast<uint64_t>(high - low) + 1)));
    }
    bool percent(uint32_t p) { return below(100) < p; }
    template <typename T, size_t N>
    const T& pick(const T (&items)[N]) {
        return items[below(N)];
    }
    template <typename T>
    const T& pick(const std::vector<T>& items) {
        return items[below(static_cast<uint32_t>(items.size()))];
    }

private:
    uint64_t state_;
};

// A value as the host holds it: what a load fills in, or what a value record carries.
struct ValuePlan {
    char letter = 'C';  // C, V, I, N, L, Y, or any other byte
    std::string text;   // C and V
    int32_t integer = 0;
    double real = 0;
    uint32_t length = 0;  // N: decimals; L: the logical value
    int64_t currency = 0;
};

// One argument record.
struct RecordPlan {
    enum Kind { Value, VariableRef, FieldRef } kind = Value;
    ValuePlan value;          // kind Value
    int16_t where = 0;        // references: <= 0 a variable, >= 1 a work area
    uint32_t id = 0;          // references: the variable's id or the field's index
    uint32_t blockExtra = 0;  // texts: bytes the block holds beyond the text's length
    bool noBlock = false;     // a text of length 0 passed with handle 0
    uint8_t filler[36] = {};  // what the host leaves in the record's other bytes
};

struct FieldPlan {
    std::string contents;
    int32_t offsetAnswer = 0;  // service 25: the contents' place in the channel, or an error
    int32_t lengthAnswer = 0;  // service 26: usually the contents' size
};

struct WindowPlan {
    uint32_t number = 0;
    std::string title;
    int32_t edges[4] = {};  // top, bottom, left, right
    uint32_t systemHandle = 0;
    int32_t cursor[2] = {};  // horizontal, vertical
};

// A service that refuses: the n-th call of it (counted from 1) in this command call.
struct Refusal {
    uint32_t at = 0;  // 0: never
    int32_t answer = 0;
};

struct HostPlan {
    std::map<uint32_t, ValuePlan> variables;               // by id; an id not here names no variable
    std::map<std::pair<int, uint32_t>, FieldPlan> fields;  // by work area and index
    std::map<int, std::string> channels;                   // a work area's byte stream
    std::vector<WindowPlan> windows;
    uint32_t currentWindow = 0;
    uint32_t mainWindow = 0;
    int32_t mouse[2] = {};
    std::map<std::string, int32_t> names;                      // service 93
    std::map<std::pair<int32_t, int32_t>, uint32_t> resolves;  // service 92, by index and area
    Refusal load, store, fieldOffset;
    Refusal read;            // answer: how many bytes fewer (negative: more) than asked
    int32_t freeSlots = -1;  // free handle slots during the call; -1: as many as there are
};

// A request on the tables themselves (2, 4, 6, 10, 11, 14, 16, 17, 18, or one the
// library does not know), part of a sequence run as one entry.
struct RequestPlan {
    int32_t request = 0;
    uint32_t param0 = 0;
    uint32_t param1 = 0;
    int handleRef = -1;  // >= 0: param0 is the block made by the request of this index
};

struct CallPlan {
    uint64_t seed = 0;
    uint64_t index = 0;
    int row = -1;  // the command's row; -1: `requests` instead
    int16_t count = 0;
    std::vector<RecordPlan> records;  // never fewer than the row's argCount
    HostPlan host;
    std::vector<RequestPlan> requests;
    bool files = false;           // the call names files: the scratch folder is made afresh first
    std::string scratchSeedText;  // the contents of the scratch folder's files
};

// The rows of the command table as the host knows them: name, argCount and signature.
struct RowInfo {
    const char* name;
    int16_t argCount;
    const char* signature;
};
constexpr int RowCount = 44;
extern const RowInfo Rows[RowCount];

CallPlan MakeCall(uint64_t seed, uint64_t index);

// The files the scratch folder holds before a call that names files.
struct ScratchFile {
    std::string name;
    std::string contents;
    unsigned mode;
};
std::vector<ScratchFile> ScratchFiles(const CallPlan& plan);

// A text for a line of the transcript: its length, a hash of its bytes and its ends.
std::string Summary(const std::string& bytes);
// The call as a line: the command, the count and each record.
std::string Describe(const CallPlan& plan);

}  // namespace release
