// The text commands as a host calls them: request 1 through DispatchAPI, the result
// service, blocks from the library's own handle requests, over texts of a chosen size. The
// command benchmark (commands_bench, Google Benchmark) and the timing program of both builds
// (commands_timing) share these cases and the baselines they are set beside.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/runtime.h"

namespace tavbench {

enum class Kind {
    Scan,       // reads the text and answers a number or a logical
    Search,     // looks for a word or a search text in it
    Result,     // builds a text result from it
    Other,      // every other text command
    RoundTrip,  // MYTEST: the cost of a call itself
    Hard,       // inputs that make a naive search slow
};
const char* KindName(Kind kind);

// How the text reaches the command: a value in a block the host made once, or a memory
// variable that the host copies into a new block at each load.
enum class Form { Value, Variable };
const char* FormName(Form form);

using Arguments = std::vector<tavhost::Argument>;

struct Case {
    const char* name;  // the command, and what is special about the input
    const char* command;
    Kind kind;
    // The text the command works on, exactly `bytes` long.
    std::string (*text)(size_t bytes);
    // The arguments, given the text's own argument and its bytes.
    Arguments (*args)(const tavhost::Argument& text, const std::string& bytes);
};

const std::vector<Case>& Cases();
// The sizes of the tables: every case at these, and the hard inputs at HardSizes too.
const std::vector<size_t>& Sizes();
const std::vector<size_t>& HardSizes();

// The library's file: TAV_LIBRARY in the environment, or the build's own.
std::string DefaultLibrary();

// One call of a case, built once, run many times.
class Prepared {
public:
    virtual ~Prepared() = default;
    // Runs the command once; false when it raised an error or left a block behind.
    virtual bool run() = 0;
    virtual bool clean() = 0;
    virtual size_t bytes() const = 0;
    // What the last run answered; null for a baseline.
    virtual const tavhost::CallResult* result() const { return nullptr; }
};

// The baselines over the same bytes, each the least work of a kind:
//   memchr      a byte that is not there: the whole text is read
//   nibble      the nibble-table scan for a class of bytes that are not there: a class of any
//               bytes, tested with two shuffles a vector (AVX2; the byte loop without it)
//   memcmp      the text against an equal copy: two texts read
//   memcpy      the text into a buffer of the host's
//   line breaks TO1LINE's sizing scan: the text's CRs and LFs counted
//   fresh       a fresh block of the library's (request 2, its address through request 6,
//               filled by memcpy, freed by request 4)
//   MYTEST      MYTEST's round trip through the host: the fixed cost of a call, whatever the
//               size (timed at the smallest)
enum class Baseline { Memchr, NibbleScan, Memcmp, Memcpy, LineBreakCount, FreshBlock, RoundTrip };
const char* BaselineName(Baseline baseline);
inline constexpr Baseline EveryBaseline[] = {Baseline::Memchr,   Baseline::NibbleScan,     Baseline::Memcmp,
                                             Baseline::Memcpy,   Baseline::LineBreakCount, Baseline::FreshBlock,
                                             Baseline::RoundTrip};

// One measurement of the tables: a case (or, with c null, a baseline) at a size and in a form.
// The baselines come first, at the sizes of the tables (MYTEST's round trip at the smallest);
// then each case at its sizes, as a value and as a variable (the hard inputs and MYTEST as a
// value only, MYTEST at 64 B).
struct Row {
    const Case* c = nullptr;
    Baseline baseline = Baseline::Memchr;
    Form form = Form::Value;
    size_t bytes = 0;

    // "NAME|FORM|BYTES", as the programs and scripts name a row.
    std::string label() const;
};
std::vector<Row> Rows();

// A runtime attached to a library loaded from its file, and the calls made through it.
class Bench {
public:
    // Throws std::runtime_error when the library cannot be loaded.
    explicit Bench(const std::string& libraryPath);
    // A library already in the process, or an entry point standing in front of one.
    explicit Bench(DispatchFunction dispatch);
    ~Bench();
    Bench(const Bench&) = delete;
    Bench& operator=(const Bench&) = delete;

    std::unique_ptr<Prepared> prepare(const Case& c, size_t bytes, Form form);
    std::unique_ptr<Prepared> prepare(Baseline baseline, size_t bytes);
    tavhost::Runtime& runtime();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace tavbench
