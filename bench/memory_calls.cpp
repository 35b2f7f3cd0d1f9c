// The system memory calls of one call of every case (bench/memory_calls.h). Natively the
// library runs in this process and the shim counts; built for Windows, the program runs with
// tavrin.dll under Wine's relay trace, marks its rows and phases there, and the native
// program reads the trace. scripts/time-commands --memory-calls runs both.
//
//   memory_calls [--filter TEXT] [--raw FILE]                      natively: count, print the table
//   memory_calls --wine RELAY LINES [--filter TEXT] [--raw FILE]   natively: the table of a Wine run
//   memory_calls.exe [--library PATH] [--filter TEXT]               under Wine, WINEDEBUG=+relay
//
// Each row is run once to warm, then once counted. A request of the host's stands in front
// of the library's entry point here, so that each call is told by where it is made: the
// command's own (inside request 1), the library's on the host's requests (2, 4, 6, which the
// host makes while it serves a result, a load or a store), or the host's own.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "command_cases.h"
#include "memory_calls.h"

#ifdef _WIN32
#include <windows.h>

#include "host/loader.h"
#else
#include "platform/native/memory.h"
#endif

using namespace tavbench;

namespace {

class PhaseSink {
public:
    virtual ~PhaseSink() = default;
    virtual void begin(uint32_t rowIndex) = 0;
    virtual void enter(Phase phase) = 0;
    virtual void end() = 0;
};

DispatchFunction libraryEntry = nullptr;
tav::ServiceCallback hostService = nullptr;
PhaseSink* sink = nullptr;
Phase phase = Phase::Outside;

void Enter(Phase p) {
    phase = p;
    sink->enter(p);
}

void TAV_FASTCALL CountedService(tav::ServiceCall* call) {
    const Phase outer = phase;
    Enter(Phase::Host);
    hostService(call);
    Enter(outer);
}

// The library is handed CountedService as the host's callback at the attach, and each
// request runs in its phase.
uint32_t TAV_FASTCALL CountedEntry(tav::HostCall* call) {
    if (call->request == tav::RequestAttach) {
        hostService = reinterpret_cast<tav::ServiceCallback>(call->target);
        call->target = reinterpret_cast<void*>(&CountedService);
        return libraryEntry(call);
    }
    const Phase outer = phase;
    Enter(call->request == tav::RequestCallHandler ? Phase::Command : Phase::Served);
    const uint32_t answer = libraryEntry(call);
    Enter(outer);
    return answer;
}

#ifdef _WIN32

// Under Wine the counting is the relay trace's: the program only marks.
class RelayMarks final : public PhaseSink {
public:
    void begin(uint32_t rowIndex) override {
        GlobalCompact(Mark(rowIndex, MarkBegin));
        on_ = true;
    }
    void enter(Phase p) override {
        if (on_) GlobalCompact(Mark(0, static_cast<uint32_t>(p)));
    }
    void end() override {
        on_ = false;
        GlobalCompact(Mark(0, MarkEnd));
    }

private:
    bool on_ = false;
};

// The module that holds `address`: its first byte and the end of its image.
void PrintModule(const char* which, const void* address) {
    MEMORY_BASIC_INFORMATION info{};
    VirtualQuery(address, &info, sizeof info);
    const auto* base = static_cast<const uint8_t*>(info.AllocationBase);
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    std::printf("module %s %08x %08x\n", which, static_cast<unsigned>(reinterpret_cast<uintptr_t>(base)),
                static_cast<unsigned>(reinterpret_cast<uintptr_t>(base) + nt->OptionalHeader.SizeOfImage));
}

#else

class ShimCounts final : public PhaseSink {
public:
    void begin(uint32_t) override {
        for (NativeMemoryCalls& c : calls_) c = NativeMemoryCalls{};
        on_ = true;
        enter(phase);
    }
    void enter(Phase p) override {
        if (on_) NativeCountMemoryCalls(&calls_[static_cast<int>(p)]);
    }
    void end() override {
        NativeCountMemoryCalls(nullptr);
        on_ = false;
    }
    void into(CountedRow& row) const {
        for (int p = 0; p < 4; ++p) {
            const NativeMemoryCalls& n = calls_[p];
            MemoryCalls c;
            c.lock = n.lock;
            c.unlock = n.unlock;
            c.alloc = n.alloc;
            c.free = n.free;
            c.realloc = n.realloc;
            c.size = n.size;
            c.other = n.compact + n.flags;
            row.of(static_cast<Phase>(p)) += c;
        }
    }

private:
    NativeMemoryCalls calls_[4];
    bool on_ = false;
};

#endif

struct Options {
    std::string filter;
    std::string raw;
    std::string library;
    std::string relay;
    std::string lines;
};

std::vector<Row> Selected(const Options& options) {
    std::vector<Row> rows;
    for (const Row& row : MemoryRows())
        if (row.c == nullptr || options.filter.empty() ||
            std::string(row.c->name).find(options.filter) != std::string::npos)
            rows.push_back(row);
    return rows;
}

// Runs each row once to warm and once between the sink's begin and end; `counted` is
// called after each.
template <typename Counted>
bool CountRows(Bench& bench, const std::vector<Row>& rows, PhaseSink& s, Counted counted) {
    bool ok = true;
    for (size_t i = 0; i < rows.size(); ++i) {
        const Row& row = rows[i];
        auto call = row.c != nullptr ? bench.prepare(*row.c, row.bytes, row.form)
                                     : bench.prepare(row.baseline, row.bytes);
        bool ran = call->run();
        s.begin(static_cast<uint32_t>(i));
        ran &= call->run();
        s.end();
        if (!ran || !call->clean()) {
            std::cerr << "memory_calls: " << row.label() << " failed or left a block behind\n";
            ok = false;
        }
        CountedRow r;
        r.row = row;
        r.counted = true;
        if (const tavhost::CallResult* result = call->result()) {
            r.resultType = result->value.type;
            r.resultLength = result->value.isText() ? static_cast<uint32_t>(result->value.text.size()) : 0;
        }
        counted(static_cast<uint32_t>(i), r);
    }
    return ok;
}

#ifndef _WIN32
bool WriteRaw(const Options& options, const std::vector<CountedRow>& rows) {
    if (options.raw.empty()) return true;
    std::ofstream raw(options.raw, std::ios::binary);
    PrintMemoryRaw(raw, rows);
    if (raw) return true;
    std::cerr << "memory_calls: cannot write " << options.raw << '\n';
    return false;
}
#endif

int Run(const Options& options) {
#ifdef _WIN32
    tavhost::Library library;
    std::string error;
    if (!library.load(options.library.empty() ? DefaultLibrary() : options.library, error)) {
        std::cerr << "memory_calls: " << error << '\n';
        return 2;
    }
    libraryEntry = library.dispatch();
    RelayMarks marks;
    sink = &marks;
    PrintModule("dll", reinterpret_cast<const void*>(libraryEntry));
    PrintModule("exe", reinterpret_cast<const void*>(&CountedEntry));
    Bench bench(&CountedEntry);
    const bool ok = CountRows(bench, Selected(options), marks, [](uint32_t i, const CountedRow& r) {
        std::printf("row %u %c %u %s\n", i, r.resultType != 0 ? r.resultType : '-', r.resultLength,
                    r.row.label().c_str());
    });
    std::fflush(stdout);
    return ok ? 0 : 1;
#else
    if (!options.relay.empty()) {
        std::vector<CountedRow> rows;
        for (const Row& row : Selected(options)) {
            rows.emplace_back();
            rows.back().row = row;
        }
        std::ifstream relay(options.relay, std::ios::binary), lines(options.lines, std::ios::binary);
        if (!relay || !lines) {
            std::cerr << "memory_calls: cannot read " << (relay ? options.lines : options.relay) << '\n';
            return 2;
        }
        std::string error;
        if (!ReadWineCounts(relay, lines, rows, error)) {
            std::cerr << "memory_calls: " << error << '\n';
            return 1;
        }
        PrintMemoryTable(std::cout, "tavrin.dll under Wine (Wine's relay trace of kernel32's Global functions)", rows);
        return WriteRaw(options, rows) ? 0 : 2;
    }
    libraryEntry = &DispatchAPI;
    ShimCounts counts;
    sink = &counts;
    Bench bench(&CountedEntry);
    std::vector<CountedRow> rows;
    const bool ok = CountRows(bench, Selected(options), counts, [&](uint32_t, CountedRow r) {
        counts.into(r);
        rows.push_back(r);
    });
    PrintMemoryTable(std::cout, "Natively (the library in this process; the shim counts)", rows);
    if (!WriteRaw(options, rows)) return 2;
    return ok ? 0 : 1;
#endif
}

int Usage() {
    std::cerr << "usage: memory_calls [--filter TEXT] [--raw FILE]\n"
                 "       memory_calls --wine RELAY LINES [--filter TEXT] [--raw FILE]\n"
                 "       memory_calls.exe [--library PATH] [--filter TEXT]\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--filter" && i + 1 < argc) {
            options.filter = argv[++i];
        } else if (arg == "--raw" && i + 1 < argc) {
            options.raw = argv[++i];
#ifdef _WIN32
        } else if (arg == "--library" && i + 1 < argc) {
            options.library = argv[++i];
#else
        } else if (arg == "--wine" && i + 2 < argc) {
            options.relay = argv[++i];
            options.lines = argv[++i];
#endif
        } else {
            return Usage();
        }
    }
    try {
        return Run(options);
    } catch (const std::exception& e) {
        std::cerr << "memory_calls: " << e.what() << '\n';
        return 2;
    }
}
