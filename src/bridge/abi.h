// The binary interface between tavrin and its host: every record that crosses the
// boundary, packed, each offset pinned. The library and tavhost share it; a host needs no
// other file of ours. It needs C++17 and two headers that freestanding compilers have too.
// It builds with GCC and clang in GNU mode (mingw-w64, Linux) and with MSVC and clang-cl.
#pragma once

#include <stddef.h>
#include <stdint.h>

// The fast-call convention of 32-bit x86: the first two word arguments in ECX and EDX, the
// callee pops the rest. The host calls DispatchAPI and the handlers this way, and the library
// calls the host back this way. Off x86 there is no such convention and the mark is empty.
#if !defined(__i386__) && !defined(_M_IX86)
#define TAV_FASTCALL
#elif defined(_MSC_VER)
#define TAV_FASTCALL __fastcall
#elif defined(__GNUC__)
#define TAV_FASTCALL __attribute__((fastcall))
#else
#error "tavrin's binary interface: say how this compiler spells the fast-call convention"
#endif

static_assert(sizeof(void*) == 4, "the host protocol carries 32-bit addresses");

namespace tav {

// The number of a block in the HandleTable; 0 is no block.
using MemHandle = uint32_t;

struct ArgBlock;
struct ServiceCall;

// The functions either side calls through an address, all fast-call.
using CommandHandler = void(TAV_FASTCALL*)(ArgBlock*);
using ServiceCallback = void(TAV_FASTCALL*)(ServiceCall*);
using PairFunction = void(TAV_FASTCALL*)(uint32_t, uint32_t);
using BlockFunction = uint32_t(TAV_FASTCALL*)(uint32_t, ArgBlock*);

#pragma pack(push, 1)

// A value: an argument, a result, or what a variable load fills in.
struct HostValue {
    char type;  // type letter
    uint8_t unused1;
    int16_t width;          // display width of I and N values
    uint32_t length;        // C/V/H: text bytes; N: decimals; L: the logical value
    int32_t intValue;       // I
    double realValue;       // N
    int64_t currencyValue;  // Y: scaled by 10000
    MemHandle handle;       // C/V/H: the text bytes
    uint32_t unused2;
};
static_assert(offsetof(HostValue, type) == 0);
static_assert(offsetof(HostValue, unused1) == 1);
static_assert(offsetof(HostValue, width) == 2);
static_assert(offsetof(HostValue, length) == 4);
static_assert(offsetof(HostValue, intValue) == 8);
static_assert(offsetof(HostValue, realValue) == 12);
static_assert(offsetof(HostValue, currencyValue) == 20);
static_assert(offsetof(HostValue, handle) == 28);
static_assert(offsetof(HostValue, unused2) == 32);
static_assert(sizeof(HostValue) == 36);

// A reference to a memory variable (where <= 0) or to a field of the table open in
// work area `where`. The rest is the host's: the library passes the record's address
// and never reads it.
struct HostRef {
    char type;  // 'R'
    int16_t where;
    uint8_t hostData[33];
};
static_assert(offsetof(HostRef, type) == 0);
static_assert(offsetof(HostRef, where) == 1);
static_assert(offsetof(HostRef, hostData) == 3);
static_assert(sizeof(HostRef) == 36);

// A reference that host service 92 builds takes at most this much.
constexpr size_t ResolvedRefSize = 16;

// One argument record: a value, or a reference when its type letter is R.
union ArgRecord {
    char type;
    HostValue value;
    HostRef ref;
};
static_assert(offsetof(ArgRecord, type) == 0);
static_assert(offsetof(ArgRecord, value) == 0);
static_assert(offsetof(ArgRecord, ref) == 0);
static_assert(sizeof(ArgRecord) == 36);

// The arguments of one call: a count, then the records, 36 bytes each.
struct ArgBlock {
    int16_t count;

    // Argument n, counted from 1 as the commands name them; passed when count >= n.
    bool has(int n) const { return count >= n; }
    // The records lie past this struct's two bytes. The address is computed as a number
    // so that the compiler does not take the struct's size as their bound.
    ArgRecord& arg(int n) {
        return *reinterpret_cast<ArgRecord*>(reinterpret_cast<uintptr_t>(this) + 2 + 36 * (n - 1));
    }
    const ArgRecord& arg(int n) const {
        return *reinterpret_cast<const ArgRecord*>(reinterpret_cast<uintptr_t>(this) + 2 + 36 * (n - 1));
    }
};
static_assert(offsetof(ArgBlock, count) == 0);
static_assert(sizeof(ArgBlock) == 2);

constexpr size_t ArgBlockSize(int count) { return 2 + 36 * static_cast<size_t>(count); }

// What the host passes to DispatchAPI; the argument block lies inside it at offset 36.
struct HostCall {
    uint32_t param0;
    uint32_t param1;
    uint8_t hostWords1[12];
    int32_t request;
    void* target;
    uint8_t hostWords2[8];
    ArgBlock argBlock;
};
static_assert(offsetof(HostCall, param0) == 0);
static_assert(offsetof(HostCall, param1) == 4);
static_assert(offsetof(HostCall, hostWords1) == 8);
static_assert(offsetof(HostCall, request) == 20);
static_assert(offsetof(HostCall, target) == 24);
static_assert(offsetof(HostCall, hostWords2) == 28);
static_assert(offsetof(HostCall, argBlock) == 36);
static_assert(sizeof(HostCall) == 38);

// Request codes of DispatchAPI.
enum Request : int32_t {
    RequestAttach = 0,
    RequestCallHandler = 1,
    RequestAllocBlock = 2,
    RequestFreeBlock = 4,
    RequestBlockPointer = 6,
    RequestCallPair = 10,
    RequestCallWithBlock = 11,
    RequestQueryTable = 14,
    RequestAllocSlot = 16,
    RequestFreeSlot = 17,
    RequestGetSlot = 18,
};

// What DispatchAPI writes into param1 for requests 0 and 14.
constexpr uint32_t TableAnswer = 5000;

// One service call to the host, built on the library's stack for one call of the callback.
struct ServiceCall {
    uint32_t param0;  // after the call: the answer
    uint32_t param1;
    uint32_t param2;
    uint32_t param3;
    int32_t code;
    int32_t status;
    uint32_t param4;
};
static_assert(offsetof(ServiceCall, param0) == 0);
static_assert(offsetof(ServiceCall, param1) == 4);
static_assert(offsetof(ServiceCall, param2) == 8);
static_assert(offsetof(ServiceCall, param3) == 12);
static_assert(offsetof(ServiceCall, code) == 16);
static_assert(offsetof(ServiceCall, status) == 20);
static_assert(offsetof(ServiceCall, param4) == 24);
static_assert(sizeof(ServiceCall) == 28);

// Host service codes.
enum Service : int32_t {
    ServiceReturnValue = 11,
    ServiceGetAreaChannel = 23,
    ServiceGetFieldOffset = 25,
    ServiceGetFieldLength = 26,
    ServiceStoreReference = 29,
    ServiceLoadReference = 30,
    ServiceReadChannel = 33,
    ServiceSeekChannel = 34,
    ServiceGetWindowEdge = 42,
    ServiceWindowCommand = 43,
    ServiceGetCurrentWindow = 45,
    ServiceGetWindowTitle = 47,
    ServiceGetWindowCursor = 49,
    ServiceGetMousePosition = 63,
    ServiceRaiseError = 83,
    ServiceRaiseErrorAlt = 84,
    ServiceResolveName = 92,
    ServiceFindName = 93,
    ServiceGetSystemWindow = 112,
    ServiceLookupWindow = 113,
};

// Edges (service 42) and window actions (service 43).
enum WindowEdge : uint32_t { EdgeTop = 0, EdgeBottom = 1, EdgeLeft = 2, EdgeRight = 3 };
enum WindowAction : uint32_t {
    ActionClose = 1,
    ActionHide = 2,
    ActionShow = 3,
    ActionSelect = 4,
    ActionSendBehind = 5,
};

// Host error numbers the library raises itself.
enum HostError : int32_t {
    ErrorMissingReferences = 9,
    ErrorNoMemory = 182,
    ErrorWrongType = 302,
};

constexpr size_t TitleBufferSize = 256;

// A 32-bit word of a host table, which may lie unaligned: read and written bytewise.
class UnalignedWord {
public:
    explicit UnalignedWord(void* at) : at_(static_cast<uint8_t*>(at)) {}
    // Little-endian, as every record of the interface; an optimising compiler makes one
    // load or store of it.
    operator uint32_t() const {
        return static_cast<uint32_t>(at_[0]) | static_cast<uint32_t>(at_[1]) << 8 |
               static_cast<uint32_t>(at_[2]) << 16 | static_cast<uint32_t>(at_[3]) << 24;
    }
    UnalignedWord& operator=(uint32_t v) {
        at_[0] = static_cast<uint8_t>(v);
        at_[1] = static_cast<uint8_t>(v >> 8);
        at_[2] = static_cast<uint8_t>(v >> 16);
        at_[3] = static_cast<uint8_t>(v >> 24);
        return *this;
    }
    UnalignedWord& operator=(const UnalignedWord& other) { return *this = static_cast<uint32_t>(other); }

private:
    uint8_t* at_;
};

// The host's table of memory blocks: slot i holds a system handle of movable global
// memory, 0 when free. Slot 0 never holds a block.
struct HandleTable {
    uint16_t hint;
    uint16_t capacity;

    UnalignedWord block(uint32_t i) {
        return UnalignedWord(reinterpret_cast<void*>(reinterpret_cast<uintptr_t>(this) + 4 + 4 * i));
    }
};
static_assert(offsetof(HandleTable, hint) == 0);
static_assert(offsetof(HandleTable, capacity) == 2);
static_assert(sizeof(HandleTable) == 4);  // the blocks follow at offset 4

constexpr size_t HandleTableSize(uint16_t capacity) { return 4 + 4 * static_cast<size_t>(capacity); }

// Each block starts with a 16-bit tag; the data follow it.
constexpr size_t BlockHeaderSize = 2;
constexpr uint16_t LibraryTag = 16;

// The host's table of 32-bit values kept in numbered slots.
struct SlotTable {
    uint16_t hint;
    uint16_t used;
    uint16_t capacity;

    UnalignedWord slot(uint32_t i) {
        return UnalignedWord(reinterpret_cast<void*>(reinterpret_cast<uintptr_t>(this) + 6 + 4 * i));
    }
};
static_assert(offsetof(SlotTable, hint) == 0);
static_assert(offsetof(SlotTable, used) == 2);
static_assert(offsetof(SlotTable, capacity) == 4);
static_assert(sizeof(SlotTable) == 6);  // the slots follow at offset 6

constexpr size_t SlotTableSize(uint16_t capacity) { return 6 + 4 * static_cast<size_t>(capacity); }

// One row of the command registry. The signature has one item per parameter, in order,
// separated by commas:
//   C  a character value (type letter C)
//   I  an integer value (I)
//   N  a numeric value (N, a double)
//   R  a reference to a memory variable or a table field (a HostRef, type letter R)
//   ?  any type: the handler decides what it takes (the text commands: a character value,
//      or a reference to a variable or field that holds text)
// A period before the letter makes the parameter optional. Optional parameters come last,
// so a call leaves them off from the right: ".?,.?,.I" is three optional parameters, "R,?,.I"
// a reference, anything and an optional integer. A command without parameters has an empty
// signature. argCount is the number of items. The library relies on the required parameters
// being there; a handler learns what it was given from each record's type letter.
struct CommandInfo {
    const char* name;
    CommandHandler handler;
    int16_t argCount;
    const char* signature;
};
static_assert(offsetof(CommandInfo, name) == 0);
static_assert(offsetof(CommandInfo, handler) == 4);
static_assert(offsetof(CommandInfo, argCount) == 8);
static_assert(offsetof(CommandInfo, signature) == 10);
static_assert(sizeof(CommandInfo) == 14);

struct CommandTable {
    const CommandTable* next;
    int16_t count;
    const CommandInfo* rows;
};
static_assert(offsetof(CommandTable, next) == 0);
static_assert(offsetof(CommandTable, count) == 4);
static_assert(offsetof(CommandTable, rows) == 6);
static_assert(sizeof(CommandTable) == 10);

#pragma pack(pop)

}  // namespace tav

// The library's one export: "@DispatchAPI@4" in the DLL, "DispatchAPI" natively.
#if defined(TAV_BUILDING_LIBRARY) && defined(_WIN32)
#define TAV_EXPORT __declspec(dllexport)
#elif defined(TAV_BUILDING_LIBRARY)
#define TAV_EXPORT __attribute__((visibility("default")))
#else
#define TAV_EXPORT
#endif
extern "C" TAV_EXPORT uint32_t TAV_FASTCALL DispatchAPI(tav::HostCall* call);
using DispatchFunction = uint32_t(TAV_FASTCALL*)(tav::HostCall*);
