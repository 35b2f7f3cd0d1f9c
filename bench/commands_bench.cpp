// Every text command through DispatchAPI as a host calls it (bench/command_cases.h), at
// 64 B, 1 KiB, 16 KiB, 128 KiB and 1 MiB, as a value and as a variable, beside memchr,
// memcpy and a fresh block of the library's filled by memcpy over the same bytes in the same
// run; the hard inputs of the searches at 16 KiB and 1 MiB. After Google Benchmark's own
// lines it prints the table of ratios.
//
//   commands_bench [--library PATH] [benchmark flags]
//
// The library is the build's own unless --library or TAV_LIBRARY names another
// libtavrin.so.
#include <benchmark/benchmark.h>

#include <cstring>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "command_cases.h"
#include "command_table.h"

using namespace tavbench;

namespace {

std::map<std::string, Row>& Registry() {
    static std::map<std::string, Row> registry;
    return registry;
}

void Loop(benchmark::State& state, Prepared& call) {
    bool ok = true;
    for (auto _ : state) ok &= call.run();
    if (!ok) state.SkipWithError("the command raised an error");
    else if (!call.clean()) state.SkipWithError("a block was left behind");
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(call.bytes()));
}

void Register(Bench& bench) {
    for (const Row& row : Rows()) {
        std::string name = row.label();
        for (char& ch : name)
            if (ch == '|') ch = '/';
        Registry()[name] = row;
        benchmark::RegisterBenchmark(name.c_str(), [&bench, row](benchmark::State& state) {
            auto call = row.c != nullptr ? bench.prepare(*row.c, row.bytes, row.form)
                                         : bench.prepare(row.baseline, row.bytes);
            Loop(state, *call);
        });
    }
}

// Google Benchmark's console lines, then the table made from them.
class TableReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Iteration || run.error_occurred) continue;
            auto it = Registry().find(run.benchmark_name());
            if (it == Registry().end()) continue;
            const double ns = run.GetAdjustedRealTime() * benchmark::GetTimeUnitMultiplier(benchmark::kNanosecond) /
                              benchmark::GetTimeUnitMultiplier(run.time_unit);
            const Row& row = it->second;
            if (row.c == nullptr) table_.addBaseline(row.baseline, row.bytes, ns);
            else table_.addCase(*row.c, row.form, row.bytes, ns);
        }
        ConsoleReporter::ReportRuns(runs);
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        table_.print(GetOutputStream());
    }

private:
    Table table_;
};

}  // namespace

int main(int argc, char** argv) {
    std::string library = DefaultLibrary();
    std::vector<char*> rest;
    for (int i = 0; i < argc; ++i) {
        if (std::strcmp(argv[i], "--library") == 0 && i + 1 < argc) {
            library = argv[++i];
        } else if (std::strncmp(argv[i], "--library=", 10) == 0) {
            library = argv[i] + 10;
        } else {
            rest.push_back(argv[i]);
        }
    }
    int restCount = static_cast<int>(rest.size());
    benchmark::Initialize(&restCount, rest.data());
    if (benchmark::ReportUnrecognizedArguments(restCount, rest.data())) return 1;
    try {
        Bench bench(library);
        std::cout << "library: " << library << '\n';
        Register(bench);
        TableReporter reporter;
        benchmark::RunSpecifiedBenchmarks(&reporter);
        benchmark::Shutdown();
    } catch (const std::exception& e) {
        std::cerr << "commands_bench: " << e.what() << '\n';
        return 2;
    }
    return 0;
}
