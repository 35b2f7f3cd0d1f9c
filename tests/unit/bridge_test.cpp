/*
 * Drives the library through its single entry point and its internal functions, and checks the
 * handle and slot tables, the service calls, the unwinding after errors, the returned values and
 * the command table. Most tests build a BridgeHost and attach it first, because functions such as
 * AllocHandle and ReturnString work on the tables and callback attached last. A test then sends
 * requests or calls the library directly, and reads the outcome from the tables, from param0 or
 * from the recorded service calls. Handlers have fixed signatures, so they pass what they saw to
 * the tests through globals, which a test resets where old contents could mislead it. The memory
 * tests also check the native shim for the global memory functions, on which the handle tests rely
 * to notice misused locks.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <stdexcept>
#include <string>

#include "bridge/commands.h"
#include "bridge/handles.h"
#include "bridge/mytest.h"
#include "bridge/services.h"
#include "bridge_host.h"
#include "handle_probe.h"
#include "memory_misuse.h"
#include "platform/win32.h"

using namespace tav;
using tavtest::BridgeHost;
using tavtest::HandleSize;
using tavtest::LockCount;
using tavtest::MemoryAvailable;

namespace {

// --- requests ---------------------------------------------------------------------

TEST(Requests, UnknownCodesLeaveTheRecordUntouched) {
    BridgeHost host;
    host.attach();
    for (int32_t code : {3, 5, 7, 8, 9, 12, 13, 15, 19, 20, 100, -1, INT_MIN}) {
        HostCall* c = host.call();
        // The fill makes a stray write visible, even one that stores zero. The request code goes
        // in after the fill, which would overwrite it, and before the snapshot, so that both sides
        // of the comparison hold it.
        std::memset(c, 0xA5, sizeof(HostCall) + 36);
        c->request = code;
        std::vector<uint8_t> before(reinterpret_cast<uint8_t*>(c),
                                    reinterpret_cast<uint8_t*>(c) + sizeof(HostCall) + 36);
        EXPECT_EQ(DispatchAPI(c), 0u) << code;
        EXPECT_EQ(0, std::memcmp(before.data(), c, before.size())) << "request " << code << " wrote into the record";
    }
    EXPECT_TRUE(host.services.empty());
}

TEST(Requests, QueryTableAnswersWithoutKeepingAnything) {
    // Host is the library's own record of the attached host and outlives a test, so it is set
    // aside, cleared to make any change visible, and put back at the end.
    HostLink saved = Host;
    Host = HostLink{};
    HostCall call{};
    call.request = RequestQueryTable;
    // These two values only need to differ from the answers, so that the checks below prove both
    // parameters were written.
    call.param0 = 1;
    call.param1 = 2;
    EXPECT_EQ(DispatchAPI(&call), 0u);
    EXPECT_EQ(call.param0, Address(&Commands));
    EXPECT_EQ(call.param1, 5000u);
    EXPECT_EQ(Host.callback, nullptr);
    EXPECT_EQ(Host.handles, nullptr);
    EXPECT_EQ(Host.slots, nullptr);
    Host = saved;
}

TEST(Requests, AttachAgainReplacesCallbackAndTables) {
    BridgeHost first(8);
    first.attach();
    EXPECT_EQ(first.call()->param0, Address(&Commands));
    EXPECT_EQ(first.call()->param1, 5000u);
    BridgeHost second(8);  // now the current host
    second.attach();
    // Both tables are empty, so slot 1 would be the answer from either; the two block checks below
    // tell which table really took the block.
    uint32_t h = second.request(RequestAllocBlock, 4, 1);
    EXPECT_EQ(h, 1u);
    EXPECT_NE(second.handles()->block(1), 0u);
    EXPECT_EQ(first.handles()->block(1), 0u);
    second.request(RequestFreeBlock, h);
}

TEST(Requests, BlockRequestsServeTheHost) {
    BridgeHost host;
    host.attach();
    uint32_t h = host.request(RequestAllocBlock, 10, 0x12345);  // the tag is the low 16 bits
    ASSERT_NE(h, 0u);
    // An address travels through the request as a 32-bit number and is widened before it becomes a
    // pointer again.
    auto* data = reinterpret_cast<uint8_t*>(static_cast<uintptr_t>(host.request(RequestBlockPointer, h)));
    ASSERT_NE(data, nullptr);
    uint16_t tag;
    std::memcpy(&tag, data - 2, 2);
    EXPECT_EQ(tag, 0x2345);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(data[i], 0) << "blocks start zero-filled";
    host.request(RequestFreeBlock, h);
    EXPECT_EQ(host.handles()->block(h), 0u);
    // A freed handle, handle 0 and one far beyond the capacity of 8 are all answered with 0 rather
    // than with the number that was sent in.
    EXPECT_EQ(host.request(RequestBlockPointer, h), 0u);
    EXPECT_EQ(host.request(RequestBlockPointer, 0), 0u);
    EXPECT_EQ(host.request(RequestBlockPointer, 999), 0u);
}

// RecordPair has no result, so it leaves its two parameters here for the test to compare.
uint32_t pairA, pairB;
void TAV_FASTCALL RecordPair(uint32_t a, uint32_t b) {
    pairA = a;
    pairB = b;
}
// Uses both parameters, so the sum 40 + 3 = 43 proves that param0 and the address of the call's
// own argument block reached the function.
uint32_t TAV_FASTCALL SumWithCount(uint32_t a, ArgBlock* args) { return a + static_cast<uint32_t>(args->count); }
// RaiseError does not come back, which is why no value is returned here.
uint32_t TAV_FASTCALL RaiseFive(uint32_t, ArgBlock*) { RaiseError(5); }

TEST(Requests, CallPairAndCallWithBlock) {
    BridgeHost host;
    host.attach();
    host.request(RequestCallPair, 7, 9, reinterpret_cast<void*>(&RecordPair));
    EXPECT_EQ(pairA, 7u);
    EXPECT_EQ(pairB, 9u);
    host.args()->count = 3;
    EXPECT_EQ(host.request(RequestCallWithBlock, 40, 0, reinterpret_cast<void*>(&SumWithCount)), 43u);
}

TEST(Requests, CallWithBlockKeepsParam0WhenTheFunctionRaises) {
    BridgeHost host;
    host.attach();
    // The answer is written to param0 only when the function returns. RaiseFive unwinds instead,
    // so the 1234 that was sent in is still there, and the error number shows up as a service
    // call.
    EXPECT_EQ(host.request(RequestCallWithBlock, 1234, 0, reinterpret_cast<void*>(&RaiseFive)), 1234u);
    ASSERT_EQ(host.services.size(), 1u);
    EXPECT_EQ(host.services[0].code, ServiceRaiseError);
    EXPECT_EQ(host.services[0].param0, 5u);
}

void TAV_FASTCALL ThrowsSomethingElse(ArgBlock*) { throw std::runtime_error("not a host error"); }

// An exception that is no host error has to stop inside DispatchAPI as well, since the host calls
// it through a plain function pointer interface. It is not reported as a raised error: param0
// keeps its value and no service is called.
TEST(Requests, NoExceptionLeavesDispatchApi) {
    BridgeHost host;
    host.attach();
    host.call()->param0 = 1234;
    EXPECT_EQ(host.request(RequestCallHandler, 1234, 0, reinterpret_cast<void*>(&ThrowsSomethingElse)), 1234u);
    EXPECT_EQ(UnwindTarget, nullptr) << "the unwind target is given back";
    EXPECT_TRUE(host.services.empty());
}

TEST(Requests, SlotRequests) {
    // Slot 0 is never handed out because 0 is the answer for failure, so a capacity of 4 gives
    // three usable slots.
    BridgeHost host(8, 4);
    host.attach();
    EXPECT_EQ(host.request(RequestAllocSlot, 111), 1u);
    EXPECT_EQ(host.request(RequestAllocSlot, 222), 2u);
    EXPECT_EQ(host.request(RequestAllocSlot, 333), 3u);
    EXPECT_EQ(host.request(RequestAllocSlot, 444), 0u) << "capacity 4 holds slots 1 to 3";
    EXPECT_EQ(host.slots()->used, 3);
    EXPECT_EQ(host.request(RequestGetSlot, 2), 222u);
    host.request(RequestFreeSlot, 2);
    EXPECT_EQ(host.request(RequestGetSlot, 2), 0u);
    EXPECT_EQ(host.slots()->used, 2);
    // Without a check for a slot already free, this second call would lower the used count to 1
    // while two slots are still taken.
    host.request(RequestFreeSlot, 2);
    EXPECT_EQ(host.slots()->used, 2) << "freeing a free slot changes nothing";
    EXPECT_EQ(host.slots()->hint, 2);
    EXPECT_EQ(host.request(RequestAllocSlot, 555), 2u);
    // Slot 0, the first number past the end and one far outside the table must be turned away
    // before the table is indexed; the used count of 3 at the end shows that the frees did
    // nothing.
    for (uint32_t s : {0u, 4u, 60000u}) {
        EXPECT_EQ(host.request(RequestGetSlot, s), 0u);
        host.request(RequestFreeSlot, s);
    }
    EXPECT_EQ(host.slots()->used, 3);
}

// --- the free-slot search and the block operations ----------------------------------

struct FreeSlotCase {
    // Becomes the last part of the test's name, so it must be unique among the cases and hold only
    // characters GoogleTest accepts there.
    const char* name;
    std::vector<uint32_t> occupied;  // slots filled before the search
    // The slot the search begins with; at the capacity, 6 here, there is nothing left to search.
    uint16_t hint;
    uint32_t expected;  // the slot the next allocation takes, 0 for a full table
};

class FreeSlotSearch : public ::testing::TestWithParam<FreeSlotCase> {};

// The search runs from the hint up to the last slot and does not wrap round. With 3, 4 and 5 taken
// and the hint at 3, it answers 0 although 1 and 2 are free, so the hint must never stand above a
// free slot that should be found.
TEST_P(FreeSlotSearch, StartsAtTheHintAndNeverLooksBack) {
    const FreeSlotCase& c = GetParam();
    BridgeHost host(6);
    host.attach();
    for (uint32_t s : c.occupied) host.handles()->block(s) = 1;  // foreign markers, never dereferenced
    host.handles()->hint = c.hint;
    MemHandle h = AllocHandle(4);
    EXPECT_EQ(h, c.expected);
    if (h != 0) {
        EXPECT_EQ(host.handles()->hint, h);
        FreeHandle(h);
    }
    // The markers must go before the host does: its destructor asks the library to free each entry
    // that is not 0, and 1 is no system handle.
    for (uint32_t s : c.occupied) host.handles()->block(s) = 0;
}

INSTANTIATE_TEST_SUITE_P(Cases, FreeSlotSearch,
                         ::testing::Values(FreeSlotCase{"empty", {}, 1, 1},
                                           FreeSlotCase{"stepsOverOccupied", {1, 2}, 1, 3},
                                           FreeSlotCase{"hintOnFreeSlot", {1, 2}, 4, 4},
                                           FreeSlotCase{"fullFromHintWithFreeBelow", {3, 4, 5}, 3, 0},
                                           FreeSlotCase{"hintAtCapacity", {}, 6, 0},
                                           FreeSlotCase{"lastSlot", {1, 2, 3, 4}, 1, 5}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Handles, HintFollowsAllocationsAndFrees) {
    BridgeHost host(8);
    host.attach();
    // Separate declarators are evaluated from left to right, so the three blocks take slots 1, 2
    // and 3 in that order.
    MemHandle a = AllocHandle(1), b = AllocHandle(1), c = AllocHandle(1);
    EXPECT_EQ(a, 1u);
    EXPECT_EQ(b, 2u);
    EXPECT_EQ(c, 3u);
    EXPECT_EQ(host.handles()->hint, 3) << "the hint stays on the slot it gave";
    FreeHandle(b);
    EXPECT_EQ(host.handles()->hint, 2) << "a free below the hint lowers it";
    EXPECT_EQ(AllocHandle(1), 2u) << "and that exact slot is reused";
    MemHandle d = AllocHandle(1);
    EXPECT_EQ(d, 4u);
    // Set by hand so that the next free, of slot 4, is above the hint.
    host.handles()->hint = 2;
    FreeHandle(d);
    EXPECT_EQ(host.handles()->hint, 2) << "a free above the hint leaves it";
    // Slot 2 is freed by number because the block in it is the one that took the place of b.
    for (MemHandle h : {1u, 2u, 3u}) FreeHandle(h);
}

TEST(Handles, InvalidHandlesDoNothing) {
    BridgeHost host(4);
    host.attach();
    // With a capacity of 4 these are the null handle, an empty slot, the first number past the
    // end, one beyond it and the largest value. A free of handle 0 that was let through could
    // lower the hint to 0, which the last check would show.
    for (MemHandle h : {0u, 2u, 4u, 5u, 0xFFFFFFFFu}) {
        EXPECT_EQ(HandlePointer(h), nullptr);
        EXPECT_EQ(ResizeHandle(h, 10), 0);
        EXPECT_EQ(HandleSize(h), 0u);
        LockHandle(h);
        UnlockHandle(h);
        FreeHandle(h);
    }
    EXPECT_EQ(host.handles()->hint, 1);
}

TEST(Handles, BlockLayoutAndResize) {
    BridgeHost host;
    host.attach();
    MemHandle h = AllocHandle(3, 0x0102);
    ASSERT_NE(h, 0u);
    uint32_t system = host.handles()->block(h);
    EXPECT_EQ(HandleSize(h), 3u);
    {
        // The guard lives in a scope of its own because the block has to be unlocked before
        // ResizeHandle; the shim reports a locked block that is resized as misuse.
        LockedHandle block(h);
        uint16_t tag;
        std::memcpy(&tag, block.data() - 2, 2);
        EXPECT_EQ(tag, 0x0102) << "the tag lies in the two bytes before the data";
        std::memcpy(block.data(), "abc", 3);
    }
    ASSERT_EQ(ResizeHandle(h, 1000), 1);
    EXPECT_EQ(host.handles()->block(h), system) << "same system handle, same slot";
    EXPECT_EQ(HandleSize(h), 1000u);
    {
        LockedHandle block(h);
        uint16_t tag;
        std::memcpy(&tag, block.data() - 2, 2);
        EXPECT_EQ(tag, 0x0102);
        EXPECT_EQ(0, std::memcmp(block.data(), "abc", 3));
        for (int i = 3; i < 1000; ++i) ASSERT_EQ(block.data()[i], 0) << "growth is zero-filled at " << i;
    }
    FreeHandle(h);
}

// A guard given another block lets go of the one it held, however it takes the new one.
TEST(Handles, AGuardGivenAnotherBlockReleasesTheFirst) {
    BridgeHost host;
    host.attach();
    const MemHandle a = AllocHandle(1), b = AllocHandle(1);
    uint8_t* data = nullptr;
    // This block arrives already locked once. The guard's adopt therefore takes over that lock
    // instead of adding another, which is why the count is 1 below and 0 once the guard is gone.
    const MemHandle c = AllocLockedHandle(1, data);
    {
        LockedHandle guard(a);
        guard.lock(b);
        EXPECT_EQ(LockCount(a), 0u);
        EXPECT_EQ(LockCount(b), 1u);
        guard.adopt(c, data);
        EXPECT_EQ(LockCount(b), 0u);
        EXPECT_EQ(LockCount(c), 1u);
        EXPECT_EQ(guard.data(), data);
    }
    EXPECT_EQ(LockCount(c), 0u);
    // Freed only after the guard has let go, since freeing a locked block is reported as misuse.
    for (MemHandle h : {a, b, c}) FreeHandle(h);
}

TEST(Handles, ResizeFailureKeepsTheBlock) {
    BridgeHost host;
    host.attach();
    MemHandle h = AllocHandle(4);
    std::memcpy(HandlePointer(h), "wxyz", 4);
    // The limit belongs to the shim, not to this host, and holds until it is set to 0 again. 500
    // bytes are over it for the resize and for the new block alike.
    NativeSetAllocationLimit(100);
    EXPECT_EQ(ResizeHandle(h, 500), 0);
    EXPECT_EQ(AllocHandle(500), 0u) << "a failed system allocation answers 0";
    NativeSetAllocationLimit(0);
    EXPECT_EQ(HandleSize(h), 4u);
    EXPECT_EQ(0, std::memcmp(HandlePointer(h), "wxyz", 4));
    FreeHandle(h);
    EXPECT_EQ(host.handles()->hint, 1) << "the failed allocation left its slot free";
}

// The memory table (bench/memory_calls) sets the shim's counts beside Wine's relay trace,
// which shows every call made, refused or not.
TEST(Handles, TheShimCountsEveryGlobalMemoryCallOnceWhileAsked) {
    // Allocated before counting starts, so it is missing from the totals; calls made on it later,
    // while counting is on, are included.
    HGLOBAL before = GlobalAlloc(GHND, 4);
    NativeMemoryCalls counts;
    NativeCountMemoryCalls(&counts);
    HGLOBAL mem = GlobalAlloc(GHND, 8);
    GlobalLock(mem);
    GlobalLock(mem);
    GlobalUnlock(mem);
    GlobalUnlock(mem);
    EXPECT_EQ(GlobalReAlloc(mem, 16, GMEM_MOVEABLE | GMEM_ZEROINIT), mem);
    EXPECT_EQ(GlobalSize(mem), 16u);
    EXPECT_EQ(GlobalFlags(mem) & GMEM_LOCKCOUNT, 0u);
    GlobalCompact(0);
    EXPECT_EQ(GlobalFree(mem), nullptr);
    // Refused calls are calls too.
    NativeSetAllocationLimit(2);
    EXPECT_EQ(GlobalAlloc(GHND, 8), nullptr);
    EXPECT_EQ(GlobalReAlloc(before, 8, GMEM_MOVEABLE), nullptr);
    NativeSetAllocationLimit(0);
    EXPECT_EQ(GlobalLock(nullptr), nullptr);
    {
        // Unlocking a block that is not locked would fail the test through the misuse handler, so
        // this one deliberate case is announced.
        tavtest::ExpectMisuses notLocked;
        EXPECT_FALSE(GlobalUnlock(before));
    }
    EXPECT_EQ(GlobalSize(nullptr), 0u);
    NativeCountMemoryCalls(nullptr);
    GlobalLock(before);
    GlobalUnlock(before);
    GlobalFree(before);

    // Two allocations are the granted and the refused one, and the two resizes likewise. Three
    // locks are two on mem and the one on null; three unlocks are two on mem and the misused one.
    // The lock, unlock and free made after counting stopped do not appear.
    EXPECT_EQ(counts.alloc, 2u);
    EXPECT_EQ(counts.lock, 3u);
    EXPECT_EQ(counts.unlock, 3u);
    EXPECT_EQ(counts.realloc, 2u);
    EXPECT_EQ(counts.free, 1u);
    EXPECT_EQ(counts.size, 2u);
    EXPECT_EQ(counts.flags, 1u);
    EXPECT_EQ(counts.compact, 1u);
}

// A lock misused is reported where it happens (a test fails on it), and the call then does
// what Windows does: a block not locked stays so, a locked one moves only when asked and is
// freed even so. Used as it should be, nothing is reported.
TEST(Handles, TheShimReportsEveryMisusedLock) {
    using M = NativeMemoryMisuse;
    HGLOBAL mem = GlobalAlloc(GHND, 4);
    {
        tavtest::ExpectMisuses misuses;
        // Cleared first so that the error read below can only come from the unlock.
        SetLastError(ERROR_SUCCESS);
        EXPECT_FALSE(GlobalUnlock(mem));
        EXPECT_EQ(GetLastError(), 158u) << "ERROR_NOT_LOCKED";
        std::memcpy(GlobalLock(mem), "abcd", 4);
        EXPECT_EQ(GlobalReAlloc(mem, 64, GMEM_ZEROINIT), nullptr) << "a locked block that must move, unasked";
        EXPECT_EQ(GetLastError(), 8u) << "ERROR_NOT_ENOUGH_MEMORY";
        EXPECT_EQ(GlobalSize(mem), 4u);
        EXPECT_EQ(GlobalReAlloc(mem, 64, GMEM_MOVEABLE | GMEM_ZEROINIT), mem) << "asked to, it moves";
        EXPECT_EQ(GlobalSize(mem), 64u);
        EXPECT_EQ(GlobalFlags(mem) & GMEM_LOCKCOUNT, 1u) << "and stays locked";
        // The lock taken before the resize is still held, so this call makes it two, and the block
        // is then freed with both outstanding.
        EXPECT_EQ(0, std::memcmp(GlobalLock(mem), "abcd", 4));
        EXPECT_EQ(GlobalFree(mem), nullptr) << "freed although locked twice";
        // The resize is reported both times, whether it is refused or carried out, because the
        // report is about the lock and not about the result.
        EXPECT_EQ(misuses.seen(), (std::vector<M>{M::UnlockedWhenNotLocked, M::ResizedWhileLocked,
                                                  M::ResizedWhileLocked, M::FreedWhileLocked}));
    }
    // From here no misuse is expected, so a report on this properly paired sequence would fail the
    // test.
    HGLOBAL fine = GlobalAlloc(GHND, 4);
    GlobalLock(fine);
    GlobalLock(fine);
    GlobalUnlock(fine);
    GlobalUnlock(fine);
    EXPECT_EQ(GlobalReAlloc(fine, 64, 0), fine) << "an unlocked block moves unasked";
    EXPECT_EQ(GlobalFree(fine), nullptr);
}

// A program that sets no handler stops at the first misuse, saying what it was.
TEST(HandlesDeathTest, WithoutAHandlerAMisusedLockStopsTheProgram) {
    // In this style the child process runs the test program afresh instead of continuing from a
    // fork, and the handler is removed in the child alone, so later tests keep theirs.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            NativeOnMemoryMisuse(nullptr);
            GlobalUnlock(GlobalAlloc(GHND, 1));
        },
        "global memory misused: a block unlocked when not locked");
}

TEST(Handles, SizesThatWrapWithTheHeaderAreRefused) {
    BridgeHost host;
    host.attach();
    MemHandle h = AllocHandle(4);
    // With the two tag bytes added, 0xFFFFFFFF becomes 1 and 0xFFFFFFFE becomes 0 in 32 bits.
    // Unchecked, the system would be asked for a tiny block that the caller takes for a huge one.
    for (uint32_t bytes : {0xFFFFFFFFu, 0xFFFFFFFEu}) {
        EXPECT_EQ(AllocHandle(bytes), 0u) << bytes;
        EXPECT_EQ(host.request(RequestAllocBlock, bytes, 1), 0u) << bytes << " through request 2";
        EXPECT_EQ(ResizeHandle(h, bytes), 0) << bytes;
    }
    EXPECT_EQ(HandleSize(h), 4u);
    EXPECT_EQ(host.handles()->block(2), 0u) << "no slot was taken";
    FreeHandle(h);
}

TEST(Handles, MemoryAvailable) {
    // A capacity of 3 means slots 1 and 2, so two small blocks fill the table. The answer then
    // turns to 0 for want of a slot, although there is memory enough.
    BridgeHost host(3);
    host.attach();
    EXPECT_EQ(MemoryAvailable(100), 1);
    MemHandle a = AllocHandle(1);
    EXPECT_EQ(MemoryAvailable(100), 1) << "slot 2 is still free";
    MemHandle b = AllocHandle(1);
    EXPECT_EQ(MemoryAvailable(100), 0) << "slot 2 taken and no slot after it";
    FreeHandle(a);
    FreeHandle(b);
}

TEST(Handles, TerminatedTextGrowsTheArgumentsOwnBlock) {
    BridgeHost host;
    host.attach();
    // The block is exactly as long as the text and has no room for a terminator, so TerminatedText
    // must resize it to 6 bytes.
    MemHandle h = AllocHandle(5, 1);
    std::memcpy(HandlePointer(h), "title", 5);
    HostValue v{};
    v.type = 'C';
    v.length = 5;
    v.handle = h;
    {
        TerminatedText text(v);
        ASSERT_TRUE(text.ok());
        EXPECT_STREQ(text.c_str(), "title");
        EXPECT_EQ(LockCount(h), 1u);
    }
    EXPECT_EQ(LockCount(h), 0u);
    EXPECT_EQ(HandleSize(h), 6u) << "the argument keeps the extra byte";
    NativeSetAllocationLimit(4);
    // The block already has its sixth byte, yet this fails under the limit, so the size is
    // requested again on each use and a caller has to check ok() even for an argument terminated
    // before.
    EXPECT_FALSE(TerminatedText(v).ok());
    NativeSetAllocationLimit(0);
    // A length whose terminator would wrap to 0 must not shrink the block.
    v.length = 0xFFFFFFFFu;
    EXPECT_FALSE(TerminatedText(v).ok());
    EXPECT_EQ(HandleSize(h), 6u);
    FreeHandle(h);
}

// --- services, results and unwinding -----------------------------------------------

struct Outcome {
    // Stays false when the service call unwinds, because the handler never reaches the line that
    // sets it.
    bool continued = false;
    uint32_t answer = 0;
};
Outcome outcome;

// The answer is stored before the flag is set, so a set flag means that CallService really
// returned a value.
void TAV_FASTCALL AskService(ArgBlock*) {
    outcome.answer = CallService(ServiceGetCurrentWindow, 0);
    outcome.continued = true;
}

TEST(Services, RaiseCodesUnwindOthersAnswer) {
    struct Case {
        // What the host leaves in the code field of the service record: 83 and 84 make CallService
        // unwind, while the neighbouring 82, 0 and the untouched code let it return param0.
        int32_t codeLeft;
        bool unwinds;
    } cases[] = {{ServiceGetCurrentWindow, false}, {83, true}, {84, true}, {82, false}, {0, false}};
    for (const Case& c : cases) {
        BridgeHost host;
        host.attach();
        host.onService = [&](ServiceCall& s) {
            s.param0 = 77;
            s.code = c.codeLeft;
        };
        outcome = Outcome{};
        host.request(RequestCallHandler, 0, 0, reinterpret_cast<void*>(&AskService));
        EXPECT_EQ(outcome.continued, !c.unwinds) << "code " << c.codeLeft;
        if (!c.unwinds) {
            EXPECT_EQ(outcome.answer, 77u);
        }
        ASSERT_EQ(host.services.size(), 1u);
        // The host copies the record before onService changes it, so this is the code the library
        // sent, not the one left behind.
        EXPECT_EQ(host.services[0].code, ServiceGetCurrentWindow);
        EXPECT_EQ(host.services[0].status, 0);
        EXPECT_EQ(UnwindTarget, nullptr) << "every request gives the unwind target back";
    }
}

// A host may leave the raise code as it found it or put another there; either way the
// command that raised goes no further.
TEST(Services, ARaisedErrorEndsTheCommandWhateverCodeTheHostLeaves) {
    for (int32_t codeLeft :
         {int32_t{ServiceRaiseError}, int32_t{ServiceRaiseErrorAlt}, 0, 82, int32_t{ServiceReturnValue}}) {
        BridgeHost host;
        host.attach();
        host.onService = [&](ServiceCall& s) {
            // The failure comes back as a negative number and is raised as its positive
            // counterpart, so -5 leads to the error 5 checked below.
            if (s.code == ServiceLoadReference) s.param0 = static_cast<uint32_t>(-5);  // the variable cannot be read
            if (s.code == ServiceRaiseError) s.code = codeLeft;
        };
        host.args()->count = 1;
        // A reference makes the command ask the host for the variable's value, which is the
        // service call that fails here.
        host.args()->arg(1).ref.type = 'R';
        host.args()->arg(1).ref.where = 0;
        // TOKENCOUNT raises, then would hand back its count.
        host.request(RequestCallHandler, 0, 0, reinterpret_cast<void*>(&TOKENCOUNT));
        std::vector<int32_t> codes;
        for (const ServiceCall& s : host.services) codes.push_back(s.code);
        // The raise is the last entry: a ServiceReturnValue after it would mean that the command
        // had gone on to return its count.
        EXPECT_EQ(codes, (std::vector<int32_t>{ServiceLoadReference, ServiceRaiseError})) << "code " << codeLeft;
        EXPECT_EQ(host.services.back().param0, 5u) << "code " << codeLeft;
        EXPECT_EQ(UnwindTarget, nullptr) << "code " << codeLeft;
    }
}

void TAV_FASTCALL RaiseNine(ArgBlock*) { RaiseError(9); }

// Written by both the command and the host callback, so that the order in which control passes
// between them can be compared.
std::vector<std::string> steps;
void TAV_FASTCALL OuterCommand(ArgBlock*) {
    steps.push_back("outer: before");
    CallService(ServiceGetCurrentWindow, 0);  // the host runs another command meanwhile
    steps.push_back("outer: after");
    ReturnInteger(42);
}

TEST(Services, AnErrorInANestedRequestEndsOnlyThatRequest) {
    BridgeHost host;
    host.attach();
    steps.clear();
    int32_t returned = 0;
    host.onService = [&](ServiceCall& s) {
        if (s.code == ServiceGetCurrentWindow) {
            // The nested request needs a record of its own, because the outer one is still in use
            // by the command that is waiting for its answer.
            alignas(8) uint8_t inner[sizeof(HostCall) + 36] = {};
            auto* call = reinterpret_cast<HostCall*>(inner);
            call->request = RequestCallHandler;
            call->target = reinterpret_cast<void*>(&RaiseNine);
            // RaiseNine unwinds to this inner call and no further. The outer request's unwind
            // target has to be restored when it returns, or OuterCommand could not finish and hand
            // back 42.
            DispatchAPI(call);
            steps.push_back("host: inner returned");
            s.param0 = 3;
        } else if (s.code == ServiceReturnValue) {
            returned = reinterpret_cast<HostValue*>(static_cast<uintptr_t>(s.param0))->intValue;
        }
    };
    host.request(RequestCallHandler, 0, 0, reinterpret_cast<void*>(&OuterCommand));
    EXPECT_EQ(steps, (std::vector<std::string>{"outer: before", "host: inner returned", "outer: after"}));
    EXPECT_EQ(returned, 42);
    // In order: the outer command's question, the nested raise and the outer result. The raise is
    // recorded while the question is still being answered.
    ASSERT_EQ(host.services.size(), 3u);
    EXPECT_EQ(host.services[1].code, ServiceRaiseError);
    EXPECT_EQ(host.services[1].param0, 9u);
}

HostValue lastValue;
std::vector<uint8_t> lastBlock;
// Installs a callback that copies a result while the service call is running, the value first and
// then the block behind it when the type is 'H'. It does not free the block, so a test that
// returns a string must do so itself.
void CaptureResults(BridgeHost& host) {
    host.onService = [](ServiceCall& s) {
        if (s.code != ServiceReturnValue) return;
        lastValue = *reinterpret_cast<HostValue*>(static_cast<uintptr_t>(s.param0));
        lastBlock.clear();
        if (lastValue.type == 'H') {
            const uint8_t* p = HandlePointer(lastValue.handle);
            // The whole block is copied, not just the value's length, so that the terminator and
            // any surplus bytes can be checked as well.
            lastBlock.assign(p, p + HandleSize(lastValue.handle));
        }
    };
}

TEST(Results, StringLogicalInteger) {
    BridgeHost host;
    host.attach();
    CaptureResults(host);
    ReturnString("");
    EXPECT_EQ(lastValue.type, 'H');
    EXPECT_EQ(lastValue.length, 0u);
    EXPECT_EQ(lastValue.width, 0);
    EXPECT_EQ(lastBlock, std::vector<uint8_t>{0}) << "the block holds the NUL";
    FreeHandle(lastValue.handle);  // the host owns it

    ReturnString("abc");
    EXPECT_EQ(lastValue.length, 3u);
    EXPECT_EQ(lastBlock, (std::vector<uint8_t>{'a', 'b', 'c', 0}));
    uint16_t tag;
    std::memcpy(&tag, HandlePointer(lastValue.handle) - 2, 2);
    EXPECT_EQ(tag, 16);
    FreeHandle(lastValue.handle);

    // A logical result travels in the length field and is reduced to 0 or 1, so 5 arrives as 1.
    ReturnLogical(5);
    EXPECT_EQ(lastValue.type, 'L');
    EXPECT_EQ(lastValue.length, 1u);
    ReturnLogical(0);
    EXPECT_EQ(lastValue.length, 0u);

    ReturnInteger(-17);
    EXPECT_EQ(lastValue.type, 'I');
    EXPECT_EQ(lastValue.width, 10);
    EXPECT_EQ(lastValue.intValue, -17);
}

TEST(Results, StringWithoutAHandleReturnsNothing) {
    BridgeHost host(2);
    host.attach();
    // With a capacity of 2, slot 1 is the only one, and the marker makes the table full.
    // ReturnString then returns quietly, with neither a value nor an error sent to the host.
    host.handles()->block(1) = 1;  // the only slot is taken
    ReturnString("abc");
    EXPECT_TRUE(host.services.empty());
    // Cleared because the host's destructor would otherwise try to free the marker as a block.
    host.handles()->block(1) = 0;
}

// --- the command table and MYTEST ----------------------------------------------------

TEST(CommandTable, RowsAreWellFormed) {
    const CommandTable* next = Commands.next;
    const CommandInfo* rows = Commands.rows;
    int16_t count = Commands.count;
    EXPECT_EQ(next, nullptr);
    ASSERT_EQ(count, 44);
    EXPECT_EQ(rows, CommandRows);
    for (int i = 0; i < Commands.count; ++i) {
        const CommandInfo& row = CommandRows[i];
        std::string name = row.name, signature = row.signature;
        SCOPED_TRACE(name);
        for (char ch : name) EXPECT_TRUE((ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') || ch == '_');
        // Items are counted as commas plus one, so ".?,.?,.I,.N,.C" with four commas gives 5. The
        // empty signature needs its own case, as it would count as one.
        int items = signature.empty() ? 0 : 1 + static_cast<int>(std::count(signature.begin(), signature.end(), ','));
        int16_t argCount = row.argCount;
        CommandHandler handler = row.handler;
        EXPECT_EQ(argCount, items) << signature;
        EXPECT_NE(handler, nullptr);
    }
    // These checks pin single rows to their positions, so a row inserted or moved in the table
    // shows up here even when the rows remain well formed.
    EXPECT_STREQ(CommandRows[0].name, "TAVRIN");
    EXPECT_STREQ(CommandRows[0].signature, ".?,.?,.I,.N,.C");
    EXPECT_STREQ(CommandRows[43].name, "CLOSEDC");
    EXPECT_STREQ(CommandRows[40].name, "ENCRYPT");
    EXPECT_STREQ(CommandRows[41].name, "DECRYPT");
    CommandHandler encrypt = CommandRows[40].handler, decrypt = CommandRows[41].handler;
    EXPECT_EQ(encrypt, decrypt);
}

// The sign is dropped before the remainder is taken, so -123456789 gives 6789. INT64_MIN is the
// delicate case: its magnitude, ending in 5808, does not fit a signed 64-bit integer and cannot be
// had by plain negation.
TEST(MyTest, MagnitudeModulo10000) {
    struct Case {
        int64_t value;
        uint32_t expected;
        // clang-format off
    } cases[] = {{12345678, 5678},           {-123456789, 6789},       {INT64_MIN, 5808}, {INT64_MAX, 5807},
                 {0, 0},                     {-1, 1},                  {9999, 9999},      {-10000, 0},
                 {-123456789 * 10000LL, 0},  {-9223372036854775807LL, 5807}};
    // clang-format on
    for (const Case& c : cases) EXPECT_EQ(MagnitudeMod10000(c.value), c.expected) << c.value;
}

TEST(MyTest, ReadsTheCurrencyFieldOfTheFirstRecordWhateverItsType) {
    BridgeHost host;
    host.attach();
    CaptureResults(host);
    host.args()->count = 0;  // neither the count nor the type letter is looked at
    host.args()->arg(1).type = 'I';
    // The field is taken as a raw 64-bit integer with no scaling, so its last four digits, 6789,
    // are the result.
    int64_t v = -123456789;
    std::memcpy(&host.args()->arg(1).value.currencyValue, &v, 8);
    host.request(RequestCallHandler, 0, 0, reinterpret_cast<void*>(&MYTEST));
    EXPECT_EQ(lastValue.type, 'I');
    EXPECT_EQ(lastValue.width, 10);
    EXPECT_EQ(lastValue.intValue, 6789);
}

}  // namespace
