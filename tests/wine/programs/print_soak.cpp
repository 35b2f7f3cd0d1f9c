// TAVRIN through tavrin.dll many thousands of times, as a host program that prints now and
// then does over hours, and what the process holds afterwards: its GDI objects (device
// contexts among them), its windows, its heap and its private bytes. One object or context
// left behind per call would use up a process's GDI quota (10,000 by default on Windows)
// within the run; here it shows at once as a count that grew.
//
//   print_soak [--calls N] [--library PATH]
//
// After a round that warms every row, the rows run one after another: N pictures of a
// window to a file, N/10 prints of the window, N/25 pictures of the screen to a file and
// N/100 prints of the screen (N defaults to 10000; each row at least 10). Prints a line per
// row and a total; exits 1 when a call did not give 0, a count grew, the heap grew by more
// than a kilobyte, private bytes by more than a page and a page per 64 calls, or the host's
// handle table kept a block, and 2 when it could not start.
//
// Windows counts the GDI objects in GetGuiResources. Wine's is a stub that returns 0
// (ERROR_CALL_NOT_IMPLEMENTED); the count then comes from asking GetObjectType of every index
// of the handle table, where Wine takes a bare index for the live object in that slot.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#include <psapi.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "host/loader.h"
#include "host/runtime.h"

using namespace tavhost;

namespace {

struct Figures {
    long gdi = 0;                // GDI objects of the process
    long types[16] = {};         // by object type (OBJ_...), where the table was probed
    long windows = 0;            // the thread's windows and their children
    long long heapBytes = 0;     // in use in the process's heaps
    long long privateBytes = 0;  // the process's private memory
    long blocks = 0;             // blocks in the host's handle table
};

const char* TypeName(DWORD type) {
    switch (type) {
    case OBJ_PEN: return "pen";
    case OBJ_BRUSH: return "brush";
    case OBJ_DC: return "DC";
    case OBJ_METADC: return "metafile DC";
    case OBJ_PAL: return "palette";
    case OBJ_FONT: return "font";
    case OBJ_BITMAP: return "bitmap";
    case OBJ_REGION: return "region";
    case OBJ_METAFILE: return "metafile";
    case OBJ_MEMDC: return "memory DC";
    case OBJ_EXTPEN: return "pen";
    case OBJ_ENHMETADC: return "metafile DC";
    case OBJ_ENHMETAFILE: return "metafile";
    case OBJ_COLORSPACE: return "colour space";
    default: return "other";
    }
}

bool gdiFromTable = false;

long CountGdi(long (&types)[16]) {
    const DWORD answer = GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS);
    if (answer != 0) return static_cast<long>(answer);
    gdiFromTable = true;
    long n = 0;
    for (uintptr_t i = 0; i < 0x10000; ++i)
        if (DWORD type = GetObjectType(reinterpret_cast<HGDIOBJ>(i))) {
            ++types[type < 16 ? type : 0];
            ++n;
        }
    return n;
}

BOOL CALLBACK CountWindow(HWND window, LPARAM count) {
    ++*reinterpret_cast<long*>(count);
    EnumChildWindows(window, CountWindow, count);
    return TRUE;
}

long long HeapBytes() {
    std::vector<HANDLE> heaps(GetProcessHeaps(0, nullptr) + 16);
    heaps.resize(GetProcessHeaps(static_cast<DWORD>(heaps.size()), heaps.data()));
    long long bytes = 0;
    for (HANDLE heap : heaps) {
        if (!HeapLock(heap)) continue;
        PROCESS_HEAP_ENTRY entry{};
        while (HeapWalk(heap, &entry))
            if (entry.wFlags & PROCESS_HEAP_ENTRY_BUSY) bytes += entry.cbData;
        HeapUnlock(heap);
    }
    return bytes;
}

Figures Take(Runtime& rt) {
    rt.windows().pump();
    Figures f;
    f.heapBytes = HeapBytes();
    tav::HandleTable& table = rt.handleTable();
    for (uint32_t i = 1; i < table.capacity; ++i) f.blocks += table.block(i) != 0;
    f.gdi = CountGdi(f.types);
    EnumThreadWindows(GetCurrentThreadId(), CountWindow, reinterpret_cast<LPARAM>(&f.windows));
    // PagefileUsage: the private bytes the process has committed (on Wine, its anonymous
    // resident and swapped memory).
    PROCESS_MEMORY_COUNTERS memory{};
    memory.cb = sizeof memory;
    if (GetProcessMemoryInfo(GetCurrentProcess(), &memory, sizeof memory))
        f.privateBytes = static_cast<long long>(memory.PagefileUsage);
    return f;
}

struct Row {
    const char* name;
    std::vector<Argument> args;
    long calls;
};

// What grew between two counts, by object type: "DC +2, region +1".
std::string Growth(const Figures& before, const Figures& after) {
    std::string out;
    for (DWORD type = 0; type < 16; ++type) {
        const long n = after.types[type] - before.types[type];
        if (n == 0) continue;
        if (!out.empty()) out += ", ";
        out += std::string(TypeName(type)) + (n > 0 ? " +" : " ") + std::to_string(n);
    }
    return out;
}

double Now() {
    LARGE_INTEGER c, f;
    QueryPerformanceCounter(&c);
    QueryPerformanceFrequency(&f);
    return static_cast<double>(c.QuadPart) / static_cast<double>(f.QuadPart);
}

int Run(const std::string& library, long n) {
    Library dll;
    std::string error;
    if (!dll.load(library, error)) {
        std::fprintf(stderr, "print_soak: %s\n", error.c_str());
        return 2;
    }
    Runtime rt(dll.dispatch());
    rt.windows().create("Soak", Edges{100, 200, 160, 300}, Colour{255, 0, 0});
    rt.windows().drawBox(rt.windows().byTitle("Soak"), Edges{10, 10, 30, 60}, Colour{0, 0, 255});
    rt.windows().sleep(100);

    auto at = [](long count) { return count < 10 ? 10 : count; };
    const Value window = Value::Integer(2), screen = Value::Integer(0), title = Value::Text("Soak");
    const Value toFile = Value::Integer(0), once = Value::Integer(1), base = Value::Number(0.0, 1);
    std::vector<Row> rows = {
        {"window to a file", {window, title, toFile, base, Value::Text("soak.bmp")}, at(n)},
        {"window to the printer", {window, title, once}, at(n / 10)},
        {"screen to a file", {screen, title, toFile, base, Value::Text("screen.bmp")}, at(n / 25)},
        {"screen to the printer", {screen, title, once}, at(n / 100)},
    };

    std::vector<std::unique_ptr<RepeatedCall>> prepared;
    for (const Row& row : rows) prepared.push_back(std::make_unique<RepeatedCall>(rt, "TAVRIN", row.args));
    auto runOnce = [&](size_t r, long i) {
        rt.windows().pump();
        const CallResult& result = prepared[r]->run();
        if (result.error == 0 && result.value.type == 'I' && result.value.integer == 0) return true;
        std::printf("FAIL %s: call %ld gave %s\n", rows[r].name, i + 1,
                    result.error != 0 ? FormatError(result.error).c_str() : FormatValue(result.value).c_str());
        return false;
    };

    // What the first calls set up for good (the printer's driver, the dialog's font, the
    // caches of the display) is no leak: a round of every row first.
    for (size_t r = 0; r < rows.size(); ++r)
        for (long i = 0; i < 3; ++i)
            if (!runOnce(r, i)) return 1;

    bool ok = true;
    long total = 0;
    const Figures start = Take(rt);
    const double began = Now();
    for (size_t r = 0; r < rows.size() && ok; ++r) {
        const Row& row = rows[r];
        const Figures before = Take(rt);
        const double t0 = Now();
        for (long i = 0; i < row.calls && ok; ++i) ok = runOnce(r, i);
        const double seconds = Now() - t0;
        const Figures after = Take(rt);
        if (!ok) break;
        total += row.calls;
        const double calls = static_cast<double>(row.calls);
        std::printf(
            "%-22s %6ld calls, %.2f ms each: GDI objects %ld -> %ld, windows %ld -> %ld, heap %+lld bytes "
            "(%.2f per call), private %+lld bytes (%.1f per call)\n",
            row.name, row.calls, seconds * 1000 / calls, before.gdi, after.gdi, before.windows, after.windows,
            after.heapBytes - before.heapBytes, static_cast<double>(after.heapBytes - before.heapBytes) / calls,
            after.privateBytes - before.privateBytes,
            static_cast<double>(after.privateBytes - before.privateBytes) / calls);
        if (after.gdi != before.gdi) {
            std::printf("FAIL %s: %ld GDI objects more (%s)\n", row.name, after.gdi - before.gdi,
                        Growth(before, after).c_str());
            ok = false;
        }
        if (after.windows != before.windows) {
            std::printf("FAIL %s: %ld windows more\n", row.name, after.windows - before.windows);
            ok = false;
        }
        // A block left behind per call is 16 bytes or more: over the shortest row (100 calls
        // by default) more than a kilobyte, more than a cache of the system's takes at once.
        if (after.heapBytes - before.heapBytes > 1024) {
            std::printf("FAIL %s: the heap grew by %lld bytes\n", row.name, after.heapBytes - before.heapBytes);
            ok = false;
        }
        // Private memory moves in pages, and a little with the system's own caches.
        if (after.privateBytes - before.privateBytes > 4096 + row.calls * 4096 / 64) {
            std::printf("FAIL %s: private memory grew by %lld bytes\n", row.name,
                        after.privateBytes - before.privateBytes);
            ok = false;
        }
        if (after.blocks != before.blocks) {
            std::printf("FAIL %s: %ld blocks more in the host's handle table\n", row.name,
                        after.blocks - before.blocks);
            ok = false;
        }
    }
    const Figures end = Take(rt);
    std::printf(
        "%ld calls in %.1f s: GDI objects %ld -> %ld (%s), windows %ld -> %ld, heap %lld -> %lld bytes, "
        "private %lld -> %lld bytes\n",
        total, Now() - began, start.gdi, end.gdi, gdiFromTable ? "from the handle table" : "GetGuiResources",
        start.windows, end.windows, start.heapBytes, end.heapBytes, start.privateBytes, end.privateBytes);
    return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    std::string library = Library::DefaultPath();
    long calls = 10000;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--calls" && i + 1 < argc) {
            calls = std::strtol(argv[++i], nullptr, 10);
        } else if (arg == "--library" && i + 1 < argc) {
            library = argv[++i];
        } else {
            std::fprintf(stderr, "usage: print_soak [--calls N] [--library PATH]\n");
            return 2;
        }
    }
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    try {
        return Run(library, calls);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "print_soak: %s\n", e.what());
        return 2;
    }
}
