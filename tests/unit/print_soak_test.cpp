// TAVRIN many thousands of times in one process, natively: the rows of the Wine soak
// (tests/wine/programs/print_soak.cpp) through the same host, with the native printer. The
// native machine has no display, so no call gets a picture: a window's rows end with 2 (it
// cannot be measured), the screen's with 3, after the printer's context was opened, its names
// kept and the context deleted when printing. What must not grow is the same: printer
// contexts, global blocks, heap bytes and the host's handle table.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <vector>

#include "host/runtime.h"
#include "platform/win32.h"

#if defined(__SANITIZE_ADDRESS__)
#define TAV_SOAK_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TAV_SOAK_ASAN 1
#endif
#endif
#ifdef TAV_SOAK_ASAN
// The address sanitizer's own count (its allocator replaces malloc's).
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#else
#include <malloc.h>
#endif

using namespace tavhost;

namespace {

// Bytes the process has allocated and not freed.
long long HeapBytes() {
#ifdef TAV_SOAK_ASAN
    return static_cast<long long>(__sanitizer_get_current_allocated_bytes());
#else
    return static_cast<long long>(mallinfo2().uordblks);
#endif
}

long Blocks(Runtime& rt) {
    long n = 0;
    tav::HandleTable& table = rt.handleTable();
    for (uint32_t i = 1; i < table.capacity; ++i) n += table.block(i) != 0;
    return n;
}

TEST(PrintSoak, ThousandsOfCallsLeaveTheProcessAsTheyFoundIt) {
    NativePrinter printer;
    NativeInstallPrinter(&printer);
    {
        Runtime rt(&DispatchAPI);
        rt.windows().create("Soak", Edges{100, 200, 160, 300}, Colour{255, 0, 0});
        const Value window = Value::Integer(2), screen = Value::Integer(0), title = Value::Text("Soak");
        const Value toFile = Value::Integer(0), once = Value::Integer(1), base = Value::Number(0.0, 1);
        struct Row {
            const char* name;
            std::vector<Argument> args;
            long calls;
            int32_t result;
        };
        const std::vector<Row> rows = {
            {"window to a file", {window, title, toFile, base, Value::Text("soak.bmp")}, 10000, 2},
            {"window to the printer", {window, title, once}, 1000, 2},
            {"screen to a file", {screen, title, toFile, base, Value::Text("screen.bmp")}, 400, 3},
            {"screen to the printer", {screen, title, once}, 100, 3},
        };
        std::vector<std::unique_ptr<RepeatedCall>> calls;
        for (const Row& row : rows) calls.push_back(std::make_unique<RepeatedCall>(rt, "TAVRIN", row.args));
        for (size_t r = 0; r < rows.size(); ++r) calls[r]->run();

        NativeMemoryCalls memory;
        for (size_t r = 0; r < rows.size(); ++r) {
            const Row& row = rows[r];
            memory = NativeMemoryCalls{};
            const long long bytes = HeapBytes();
            const long blocks = Blocks(rt);
            NativeCountMemoryCalls(&memory);
            int32_t other = 0;
            for (long i = 0; i < row.calls; ++i) {
                // The native printer logs every call for the tests that read it; installed
                // again, its log starts empty in the room it already has.
                NativeInstallPrinter(&printer);
                const CallResult& result = calls[r]->run();
                if (result.error != 0 || result.value.type != 'I' || result.value.integer != row.result) other = i + 1;
            }
            NativeCountMemoryCalls(nullptr);
            const long long grown = HeapBytes() - bytes;
            std::printf(
                "%-22s %6ld calls: printer contexts open %d, global blocks %+ld (%u taken), heap %+lld bytes "
                "(%.2f per call)\n",
                row.name, row.calls, NativeOpenPrinterContexts(),
                static_cast<long>(memory.alloc) - static_cast<long>(memory.free), memory.alloc, grown,
                static_cast<double>(grown) / static_cast<double>(row.calls));
            EXPECT_EQ(other, 0) << row.name << ": a call gave another result";
            EXPECT_EQ(NativeOpenPrinterContexts(), 0) << row.name;
            EXPECT_EQ(memory.alloc, memory.free) << row.name << ": global blocks left behind";
            EXPECT_EQ(Blocks(rt), blocks) << row.name << ": blocks left in the host's handle table";
            EXPECT_LE(grown, 0) << row.name << ": the heap grew";
        }
    }
    NativeInstallPrinter(nullptr);
}

}  // namespace
