// The command table without Google Benchmark, for both builds: natively, and as
// commands_timing.exe with tavrin.dll under Wine (scripts/time-commands runs both and
// sets them side by side). Each row is the median of five batches, each batch long enough
// for the clock, after a warm-up run. The baselines are timed first and again last, and the
// faster of the two is kept: a floor is what the machine can do, and a shared machine's
// noise, which comes and goes during a run, only ever slows it.
//
//   commands_timing [--library PATH] [--rounds N] [--raw FILE] [--filter TEXT] [--quick]
//   commands_timing --callgrind [--library PATH] [--filter TEXT]     (natively, under callgrind)
//   commands_timing --against OTHER [--library PATH] [--rounds N] [--raw FILE] [--filter TEXT] [--quick]
//
// --raw also writes one tab-separated line per row to FILE, for scripts to join; --quick
// uses shorter batches; --rounds N times the whole table N times, row by row by turns, and
// keeps each row's fastest time (a shared machine's noise only ever slows a row).
// --against times every case with the library and with OTHER, another build of it (the one
// without stack protection, say), by turns in the same run: each row N times with each
// (default 3), the faster time of each kept, and prints the first's over the other's.
// --callgrind runs each row a fixed number of times between a zeroing and a dump of
// callgrind's counts, named "ROW|FORM|BYTES|RUNS", so that a script divides the
// instructions by the bytes (valgrind --tool=callgrind --dump-instr=no ...).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "command_cases.h"
#include "command_table.h"

#if !defined(_WIN32) && defined(__has_include)
#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#define TAV_HAVE_CALLGRIND 1
#endif
#endif

using namespace tavbench;

namespace {

struct Options {
    std::string library = DefaultLibrary();
    std::string against;
    int rounds = 3;
    std::string raw;
    bool quick = false;
    bool callgrind = false;
    std::string filter;
    bool roundsGiven = false;
};

double NowNs() {
    using Clock = std::chrono::steady_clock;
    return std::chrono::duration<double, std::nano>(Clock::now().time_since_epoch()).count();
}

// Nanoseconds per run, or a negative number when a run failed.
double Measure(Prepared& call, const Options& options) {
    const double first = NowNs();
    if (!call.run()) return -1;
    // A call slower than a second is timed once more, on its own.
    if (NowNs() - first > 1e9) {
        const double start = NowNs();
        if (!call.run()) return -1;
        const double took = NowNs() - start;
        return call.clean() ? took : -1;
    }
    const double batchNs = options.quick ? 2e6 : 10e6;
    // Enough runs for a batch of about batchNs.
    size_t runs = 1;
    for (;;) {
        const double start = NowNs();
        for (size_t i = 0; i < runs; ++i) call.run();
        const double took = NowNs() - start;
        if (took >= batchNs / 4 || runs >= (size_t{1} << 30)) {
            runs = std::max<size_t>(1, static_cast<size_t>(static_cast<double>(runs) * batchNs / std::max(took, 1.0)));
            break;
        }
        runs *= 4;
    }
    std::vector<double> perRun;
    for (int batch = 0; batch < 5; ++batch) {
        const double start = NowNs();
        bool ok = true;
        for (size_t i = 0; i < runs; ++i) ok &= call.run();
        if (!ok) return -1;
        perRun.push_back((NowNs() - start) / static_cast<double>(runs));
    }
    std::sort(perRun.begin(), perRun.end());
    return call.clean() ? perRun[perRun.size() / 2] : -1;
}

#ifdef TAV_HAVE_CALLGRIND
void Count(Prepared& call, const std::string& label, size_t runs) {
    call.run();  // warm: first-time costs stay out of the counts
    CALLGRIND_ZERO_STATS;
    for (size_t i = 0; i < runs; ++i) call.run();
    const std::string name = label + "|" + std::to_string(runs);
    CALLGRIND_DUMP_STATS_AT(name.c_str());
}
#endif

bool Selected(const Options& options, const std::string& name) {
    return options.filter.empty() || name.find(options.filter) != std::string::npos;
}

int Run(const Options& options) {
    Bench bench(options.library);
    Table table;
    bool failed = false;
    auto measure = [&](Prepared& call, const std::string& label, bool hard = false) {
#ifdef TAV_HAVE_CALLGRIND
        if (options.callgrind) {
            Count(call, label, hard ? 8 : call.bytes() >= (size_t{1} << 20) ? 4 : 64);
            return 1.0;
        }
#endif
        const double ns = Measure(call, options);
        if (ns < 0) {
            std::cerr << "commands_timing: " << label << " failed or left a block behind\n";
            failed = true;
        }
        std::cerr << "." << std::flush;
        return ns;
    };

    // With --rounds N every row is timed N times, the rows by turns, and keeps its fastest.
    const int rounds = options.callgrind ? 1 : options.rounds;
    std::vector<std::pair<Row, double>> timed;
    for (int round = 0; round < rounds; ++round) {
        size_t k = 0;
        for (const Row& row : Rows()) {
            if (row.c != nullptr && !Selected(options, row.c->name)) continue;
            const bool hard = row.c != nullptr && row.c->kind == Kind::Hard;
            // Under callgrind a slow search at the larger size would take hours.
            if (options.callgrind && hard && row.bytes != HardSizes().front()) continue;
            auto call = row.c != nullptr ? bench.prepare(*row.c, row.bytes, row.form)
                                         : bench.prepare(row.baseline, row.bytes);
            const double ns = measure(*call, row.label(), hard);
            if (round == 0) timed.push_back({row, ns});
            else if (ns > 0 && (timed[k].second <= 0 || ns < timed[k].second)) timed[k].second = ns;
            ++k;
        }
    }
    for (const auto& [row, ns] : timed) {
        if (row.c == nullptr) table.addBaseline(row.baseline, row.bytes, ns);
        else table.addCase(*row.c, row.form, row.bytes, ns);
    }
    if (options.callgrind) return failed ? 1 : 0;
    for (const Row& row : Rows()) {
        if (row.c != nullptr) continue;
        auto call = bench.prepare(row.baseline, row.bytes);
        table.addBaseline(row.baseline, row.bytes, measure(*call, row.label()));
    }
    std::cerr << '\n';
    std::cout << "library: " << options.library << '\n';
    table.print(std::cout);
    if (!options.raw.empty()) {
        std::ofstream raw(options.raw, std::ios::binary);
        table.printRaw(raw);
        if (!raw) {
            std::cerr << "commands_timing: cannot write " << options.raw << '\n';
            return 2;
        }
    }
    return failed ? 1 : 0;
}

// Both libraries row by row, by turns, so that the machine's noise falls on both alike; a run
// only ever gets slower for noise, so each keeps its fastest round.
int RunAgainst(const Options& options) {
    Bench first(options.library);
    Bench other(options.against);
    bool failed = false;
    struct Line {
        std::string label;
        size_t bytes;
        double firstNs, otherNs;
    };
    std::vector<Line> lines;
    for (const Row& row : Rows()) {
        if (row.c == nullptr || !Selected(options, row.c->name)) continue;
        auto a = first.prepare(*row.c, row.bytes, row.form);
        auto b = other.prepare(*row.c, row.bytes, row.form);
        double best[2] = {0, 0};
        for (int round = 0; round < options.rounds; ++round) {
            const double times[2] = {Measure(*a, options), Measure(*b, options)};
            for (int i = 0; i < 2; ++i) {
                if (times[i] < 0) failed = true;
                if (round == 0 || times[i] < best[i]) best[i] = times[i];
            }
        }
        std::cerr << "." << std::flush;
        lines.push_back({std::string(row.c->name) + " " + FormName(row.form), row.bytes, best[0], best[1]});
    }
    std::cerr << '\n';
    if (failed) {
        std::cerr << "commands_timing: a case failed or left a block behind\n";
        return 1;
    }
    std::cout << "library: " << options.library << "\nagainst: " << options.against << '\n';
    std::printf("%-44s %8s %12s %12s %7s\n", "case", "bytes", "library ns", "against ns", "ratio");
    for (const Line& line : lines)
        std::printf("%-44s %8zu %12.1f %12.1f %7.3f\n", line.label.c_str(), line.bytes, line.firstNs, line.otherNs,
                    line.firstNs / line.otherNs);
    std::fflush(stdout);
    if (!options.raw.empty()) {
        std::ofstream raw(options.raw, std::ios::binary);
        for (const Line& line : lines)
            raw << line.label << '\t' << line.bytes << '\t' << line.firstNs << '\t' << line.otherNs << '\n';
        if (!raw) {
            std::cerr << "commands_timing: cannot write " << options.raw << '\n';
            return 2;
        }
    }
    return 0;
}

int Usage() {
    std::cerr << "usage: commands_timing [--library PATH] [--against OTHER] [--rounds N] [--raw FILE] [--quick]"
                 " [--filter TEXT] [--callgrind]\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--library" && i + 1 < argc) {
            options.library = argv[++i];
        } else if (arg == "--against" && i + 1 < argc) {
            options.against = argv[++i];
        } else if (arg == "--rounds" && i + 1 < argc) {
            options.rounds = std::max(1, std::atoi(argv[++i]));
            options.roundsGiven = true;
        } else if (arg == "--filter" && i + 1 < argc) {
            options.filter = argv[++i];
        } else if (arg == "--raw" && i + 1 < argc) {
            options.raw = argv[++i];
        } else if (arg == "--quick") {
            options.quick = true;
        } else if (arg == "--callgrind") {
#ifndef TAV_HAVE_CALLGRIND
            std::cerr << "commands_timing: built without callgrind's header\n";
            return 2;
#endif
            options.callgrind = true;
        } else {
            return Usage();
        }
    }
    try {
        if (!options.against.empty()) {
            if (options.callgrind) return Usage();
            return RunAgainst(options);
        }
        // Without --against the table takes one round unless asked for more.
        if (!options.roundsGiven) options.rounds = 1;
        return Run(options);
    } catch (const std::exception& e) {
        std::cerr << "commands_timing: " << e.what() << '\n';
        return 2;
    }
}
