// Built by abi_other_compiler.sh with a compiler of the MSVC family (clang in MSVC mode),
// freestanding: a host built that way includes the binary interface as it is, sees the same
// layout, and calls and is called with the fast-call convention.
#include "bridge/abi.h"

// A host's own service callback, as it would declare it with this compiler.
void __fastcall HostCallback(tav::ServiceCall*);
void __cdecl PlainCallback(tav::ServiceCall*);

namespace {

template <class A, class B>
struct Same {
    static constexpr bool value = false;
};
template <class A>
struct Same<A, A> {
    static constexpr bool value = true;
};

static_assert(Same<decltype(&HostCallback), tav::ServiceCallback>::value, "the callback type is fast-call");
static_assert(!Same<decltype(&PlainCallback), tav::ServiceCallback>::value, "a cdecl callback is another type");
static_assert(Same<decltype(&DispatchAPI), DispatchFunction>::value, "DispatchAPI has the type a host loads");

// The layout as this compiler lays it out, beside the asserts of the header itself.
static_assert(sizeof(tav::HostValue) == 36 && offsetof(tav::HostValue, realValue) == 12, "HostValue");
static_assert(offsetof(tav::HostValue, currencyValue) == 20, "HostValue.currencyValue");
static_assert(sizeof(tav::ArgRecord) == 36 && offsetof(tav::HostRef, hostData) == 3, "ArgRecord");
static_assert(offsetof(tav::HostCall, argBlock) == 36, "HostCall.argBlock");
static_assert(sizeof(tav::ServiceCall) == 28 && offsetof(tav::ServiceCall, status) == 20, "ServiceCall");
static_assert(sizeof(tav::CommandInfo) == 14 && offsetof(tav::CommandInfo, signature) == 10, "CommandInfo");
static_assert(sizeof(tav::CommandTable) == 10 && offsetof(tav::CommandTable, rows) == 6, "CommandTable");
static_assert(tav::HandleTableSize(3) == 16 && tav::SlotTableSize(3) == 18, "table sizes");

}  // namespace

// A call through the header, so that the object names the entry point as the linker will
// look for it in the DLL.
uint32_t AttachThroughHeader(tav::HostCall* call) {
    tav::UnalignedWord word(call->hostWords1 + 1);
    word = 7;
    return DispatchAPI(call) + static_cast<uint32_t>(word);
}
