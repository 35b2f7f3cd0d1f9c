// Holds a build of the library to another, as a host sees them: both are driven through
// DispatchAPI with the same random calls, each by a scripted host in a process of its own,
// and what each did (results, stores, every service asked for and its answer, the handle
// table, the argument blocks and the files it touched) is compared line by line. The first
// difference is printed with its call, unless it is one of the changes named below.
//
//   release_compare run --reference LIB --checkout LIB [--seed S] [--seconds T | --calls N]
//                       [--first I] [--print] [--all] [--wrap "PROGRAM ARGS"]
//   release_compare drive --library LIB --seed S [--first I] [--calls N] [--scratch DIR]
//
// `run` compares (by default for 30 seconds, from seed 1); `--first I --calls 1 --print`
// shows one call of both sides whole; `--all` stops at differences the list explains too.
// `--wrap` starts both drivers under another program: under valgrind (whose processor has
// no AVX2) the libraries take their SSE2 path.
// `drive` is what `run` starts twice: one library, its lines on standard output.
#include <dlfcn.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "call_plan.h"
#include "scripted_host.h"

namespace {

using release::CallPlan;

// Changes made on purpose since the release the comparison holds the checkout to (the
// commit named in tests/release/last-release). A difference in a call that one of these
// describes is counted under its name, and the comparison goes on with the next call.
struct KnownChange {
    const char* name;
    bool (*applies)(const CallPlan& plan);
};

// None since 1.0.1. A change made on purpose adds its row here, e.g.
//   {"what the change does, as CHANGES.md says it", [](const CallPlan& p) { return p.row == 28; }},
const std::vector<KnownChange> KnownChanges = {};

// Commands added since that release, e.g. {"ISDIGITCODE"}. The table the checkout hands over at
// the attach has their rows after the release's own, and its count says as many more: the
// attach is compared without them. Their calls differ too, and are named in KnownChanges.
const std::vector<std::string> AddedCommands = {};

[[noreturn]] void Usage(const char* why) {
    std::fprintf(stderr, "release_compare: %s\n(see the head of tests/release/release_compare.cpp)\n", why);
    std::exit(2);
}

struct Options {
    std::string mode, library, reference, checkout, scratch, wrap;
    uint64_t seed = 1, first = 0, calls = 0;
    double seconds = 30;
    bool print = false, all = false;
};

Options Parse(int argc, char** argv) {
    if (argc < 2) Usage("say run or drive");
    Options o;
    o.mode = argv[1];
    for (int i = 2; i < argc; ++i) {
        std::string a = argv[i];
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) Usage(("no value after " + a).c_str());
            return argv[++i];
        };
        if (a == "--library") o.library = value();
        else if (a == "--reference") o.reference = value();
        else if (a == "--checkout") o.checkout = value();
        else if (a == "--scratch") o.scratch = value();
        else if (a == "--seed") o.seed = std::strtoull(value().c_str(), nullptr, 0);
        else if (a == "--first") o.first = std::strtoull(value().c_str(), nullptr, 0);
        else if (a == "--calls") o.calls = std::strtoull(value().c_str(), nullptr, 0);
        else if (a == "--seconds") o.seconds = std::strtod(value().c_str(), nullptr);
        else if (a == "--wrap") o.wrap = value();
        else if (a == "--print") o.print = true;
        else if (a == "--all") o.all = true;
        else Usage(("unknown option " + a).c_str());
    }
    return o;
}

// --- drive: one library ----------------------------------------------------------------

int Drive(const Options& o) {
    if (o.library.empty()) Usage("drive needs --library");
    std::string file = o.library.find('/') == std::string::npos ? "./" + o.library : o.library;
    void* module = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr) {
        std::fprintf(stderr, "release_compare: %s\n", dlerror());
        return 2;
    }
    auto dispatch = reinterpret_cast<DispatchFunction>(dlsym(module, "DispatchAPI"));
    if (dispatch == nullptr) {
        std::fprintf(stderr, "release_compare: %s has no DispatchAPI\n", o.library.c_str());
        return 2;
    }
    // Relative file names of the file commands land in the scratch folder.
    if (!o.scratch.empty()) {
        ::mkdir(o.scratch.c_str(), 0755);
        if (::chdir(o.scratch.c_str()) != 0) {
            std::perror(o.scratch.c_str());
            return 2;
        }
    }
    static char buffer[1 << 16];
    std::setvbuf(stdout, buffer, _IOFBF, sizeof buffer);
    release::ScriptedHost host(dispatch, stdout);
    host.attach();
    const uint64_t last = o.calls == 0 ? UINT64_MAX : o.first + o.calls;
    for (uint64_t i = o.first; i < last; ++i) {
        host.run(release::MakeCall(o.seed, i));
        std::fflush(stdout);
    }
    return 0;
}

// --- run: two drivers, compared --------------------------------------------------------

class Driver {
public:
    Driver(const char* side, const Options& o, const std::string& library, const std::string& scratch) : side_(side) {
        int fds[2];
        if (pipe(fds) != 0) Usage("no pipe");
        char self[PATH_MAX] = {};
        if (readlink("/proc/self/exe", self, sizeof self - 1) <= 0) Usage("cannot find this program's file");
        std::vector<std::string> args;
        for (size_t at = 0; at < o.wrap.size();) {
            const size_t end = std::min(o.wrap.find(' ', at), o.wrap.size());
            if (end > at) args.push_back(o.wrap.substr(at, end - at));
            at = end + 1;
        }
        args.insert(args.end(), {self, "drive", "--library", library, "--seed", std::to_string(o.seed), "--first",
                                 std::to_string(o.first), "--scratch", scratch});
        if (o.calls != 0) args.insert(args.end(), {"--calls", std::to_string(o.calls)});
        pid_ = fork();
        if (pid_ == 0) {
            dup2(fds[1], 1);
            close(fds[0]);
            close(fds[1]);
            std::vector<char*> argv;
            for (std::string& a : args) argv.push_back(a.data());
            argv.push_back(nullptr);
            execvp(argv[0], argv.data());
            _exit(127);
        }
        close(fds[1]);
        fd_ = fds[0];
    }
    ~Driver() { stop(); }

    const char* side() const { return side_; }

    // The next line; false at the end of the output, or after `timeout` seconds without one.
    bool next(std::string& line, int timeout = 300) {
        for (;;) {
            const size_t end = buffer_.find('\n', start_);
            if (end != std::string::npos) {
                line.assign(buffer_, start_, end - start_);
                start_ = end + 1;
                if (start_ > (1 << 20)) {
                    buffer_.erase(0, start_);
                    start_ = 0;
                }
                return true;
            }
            if (fd_ < 0) return false;
            pollfd p{fd_, POLLIN, 0};
            if (poll(&p, 1, timeout * 1000) <= 0) {
                timedOut_ = true;
                return false;
            }
            char chunk[1 << 16];
            const ssize_t n = read(fd_, chunk, sizeof chunk);
            if (n <= 0) {
                close(fd_);
                fd_ = -1;
                continue;
            }
            buffer_.append(chunk, static_cast<size_t>(n));
        }
    }

    // How the driver ended, in words.
    std::string ending() {
        if (timedOut_) return "stopped writing for 300 seconds";
        int status = 0;
        if (pid_ > 0 && waitpid(pid_, &status, 0) == pid_) {
            pid_ = -1;
            if (WIFSIGNALED(status)) return std::string("was killed by signal ") + strsignal(WTERMSIG(status));
            return "exited with status " + std::to_string(WEXITSTATUS(status));
        }
        return "ended";
    }

    void stop() {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
            pid_ = -1;
        }
        if (fd_ >= 0) close(fd_);
        fd_ = -1;
    }

private:
    const char* side_;
    pid_t pid_ = -1;
    int fd_ = -1;
    std::string buffer_;
    size_t start_ = 0;
    bool timedOut_ = false;
};

bool IsHeader(const std::string& line) { return line.compare(0, 5, "call ") == 0; }

// The attach's lines, up to the first call's header (kept in `header`) or the end.
std::vector<std::string> AttachLines(Driver& driver, std::string& header) {
    std::vector<std::string> lines;
    std::string line;
    while (driver.next(line)) {
        if (IsHeader(line)) {
            header = line;
            break;
        }
        lines.push_back(line);
    }
    return lines;
}

// The checkout's attach as the release would write it without the added commands: their rows
// go, and the count says as many fewer. `added` gets the names taken out.
std::vector<std::string> WithoutAddedRows(const std::vector<std::string>& lines, std::string& added) {
    std::vector<std::string> kept;
    int removed = 0;
    for (const std::string& line : lines) {
        char name[64] = {};
        if (std::sscanf(line.c_str(), "row %*d %63s", name) == 1 &&
            std::find(AddedCommands.begin(), AddedCommands.end(), name) != AddedCommands.end()) {
            added += (added.empty() ? "" : ", ") + std::string(name);
            ++removed;
            continue;
        }
        kept.push_back(line);
    }
    for (std::string& line : kept) {
        const size_t comma = line.rfind(", "), rows = line.rfind(" rows");
        if (line.compare(0, 11, "table next ") != 0 || comma == std::string::npos || rows == std::string::npos)
            continue;
        const int count = std::atoi(line.c_str() + comma + 2);
        line = line.substr(0, comma + 2) + std::to_string(count - removed) + line.substr(rows);
    }
    return kept;
}

const CallPlan* PlanOf(const std::string& header, CallPlan& plan) {
    unsigned long long seed, index;
    if (std::sscanf(header.c_str(), "call %llu:%llu", &seed, &index) != 2) return nullptr;
    plan = release::MakeCall(seed, index);
    return &plan;
}

void PrintSide(const char* title, const std::vector<std::string>& lines, size_t differing) {
    std::printf("%s\n", title);
    for (size_t i = 0; i < lines.size(); ++i) std::printf("%s %s\n", i == differing ? ">>" : "  ", lines[i].c_str());
}

int Run(const Options& o) {
    if (o.reference.empty() || o.checkout.empty()) Usage("run needs --reference and --checkout");
    char work[] = "/tmp/tavrin-compare.XXXXXX";
    if (mkdtemp(work) == nullptr) Usage("no scratch folder");
    Driver reference("reference", o, o.reference, std::string(work) + "/reference");
    Driver checkout("checkout", o, o.checkout, std::string(work) + "/checkout");
    auto cleanUp = [&] {
        reference.stop();
        checkout.stop();
        std::system(("chmod -R u+rwx " + std::string(work) + " 2>/dev/null; rm -rf " + work).c_str());
    };

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(o.seconds);
    std::map<std::string, uint64_t> explained;
    std::vector<std::string> callA, callB;  // the lines of the call in progress, header first
    std::string a, b, pendingA, pendingB;
    uint64_t calls = 0;
    bool stoppedInTime = false;

    // The attach: the tables both libraries hand over, the added commands' rows left out.
    const std::vector<std::string> attachA = AttachLines(reference, pendingA);
    const std::vector<std::string> attachB = AttachLines(checkout, pendingB);
    std::string added;
    const std::vector<std::string> comparedB = o.all ? attachB : WithoutAddedRows(attachB, added);
    for (size_t i = 0; i < std::max(attachA.size(), comparedB.size()); ++i) {
        const bool same = i < attachA.size() && i < comparedB.size() && attachA[i] == comparedB[i];
        if (o.print && i < attachA.size()) std::printf("%s %s\n", same ? "=" : "<", attachA[i].c_str());
        if (o.print && !same && i < comparedB.size()) std::printf("> %s\n", comparedB[i].c_str());
        if (same || o.print) continue;
        std::printf("release comparison: the first difference, in the attach:\n");
        PrintSide("reference:", attachA, i);
        PrintSide("checkout:", comparedB, i);
        cleanUp();
        return 1;
    }

    for (;;) {
        bool gotA = !pendingA.empty() || reference.next(a);
        bool gotB = !pendingB.empty() || checkout.next(b);
        if (!pendingA.empty()) a.swap(pendingA), pendingA.clear();
        if (!pendingB.empty()) b.swap(pendingB), pendingB.clear();
        if (!gotA || !gotB) {
            if (!gotA && !gotB) {
                const std::string endA = reference.ending(), endB = checkout.ending();
                if (endA == "exited with status 0" && endB == endA) break;
                std::printf("release comparison: in %s\n  the reference driver %s, the checkout driver %s\n",
                            callA.empty() ? "attach" : callA.front().c_str(), endA.c_str(), endB.c_str());
                cleanUp();
                return 1;
            }
            Driver& ended = gotA ? checkout : reference;
            std::printf("release comparison: the %s driver %s in %s\n", ended.side(), ended.ending().c_str(),
                        callA.empty() ? "attach" : callA.front().c_str());
            PrintSide("reference:", callA, SIZE_MAX);
            PrintSide("checkout:", callB, SIZE_MAX);
            cleanUp();
            return 1;
        }
        // A new call begins when both sides begin it; a side that begins it early differs
        // in the call before.
        if (IsHeader(a) && IsHeader(b)) {
            if (std::chrono::steady_clock::now() > deadline && o.calls == 0) {
                stoppedInTime = true;
                break;
            }
            callA.clear();
            callB.clear();
            ++calls;
        }
        callA.push_back(a);
        callB.push_back(b);
        if (o.print) std::printf("%s %s\n", a == b ? "=" : "<", a.c_str());
        if (o.print && a != b) std::printf("> %s\n", b.c_str());
        if (a == b || o.print) continue;

        CallPlan plan;
        const CallPlan* p = callA.empty() ? nullptr : PlanOf(callA.front(), plan);
        const KnownChange* known = nullptr;
        for (const KnownChange& k : KnownChanges)
            if (p != nullptr && !o.all && k.applies(*p)) known = &k;
        if (known != nullptr) {
            ++explained[known->name];
            // On to the next call on both sides (one of them may be there already).
            if (!IsHeader(a))
                while (reference.next(a) && !IsHeader(a)) {
                }
            if (!IsHeader(b))
                while (checkout.next(b) && !IsHeader(b)) {
                }
            pendingA = IsHeader(a) ? a : std::string();
            pendingB = IsHeader(b) ? b : std::string();
            continue;
        }

        // The rest of the call on both sides, for the report.
        const size_t differing = callA.size() - 1;
        for (int i = 0; i < 60 && reference.next(a) && !IsHeader(a); ++i) callA.push_back(a);
        for (int i = 0; i < 60 && checkout.next(b) && !IsHeader(b); ++i) callB.push_back(b);
        std::printf("release comparison: the first difference, in call %llu of this run:\n",
                    static_cast<unsigned long long>(calls));
        PrintSide("reference:", callA, differing);
        PrintSide("checkout:", callB, differing);
        if (p != nullptr)
            std::printf(
                "again: release_compare run --reference %s --checkout %s --seed %llu --first %llu --calls 1 --print\n",
                o.reference.c_str(), o.checkout.c_str(), static_cast<unsigned long long>(p->seed),
                static_cast<unsigned long long>(p->index));
        cleanUp();
        return 1;
    }
    cleanUp();
    std::printf("release comparison: %llu calls from seed %llu (calls %llu to %llu)%s: no difference",
                static_cast<unsigned long long>(calls), static_cast<unsigned long long>(o.seed),
                static_cast<unsigned long long>(o.first),
                static_cast<unsigned long long>(o.first + (calls ? calls - 1 : 0)),
                stoppedInTime ? ", stopped at the time limit" : "");
    if (explained.empty() && added.empty()) {
        std::printf("\n");
    } else {
        std::printf(" but the changes made on purpose:\n");
        if (!added.empty()) std::printf("  the attach: the table's rows of %s, added since\n", added.c_str());
        for (const auto& [name, n] : explained)
            std::printf("  %llu calls: %s\n", static_cast<unsigned long long>(n), name.c_str());
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    Options o = Parse(argc, argv);
    if (o.mode == "drive") return Drive(o);
    if (o.mode == "run") return Run(o);
    Usage("say run or drive");
}
