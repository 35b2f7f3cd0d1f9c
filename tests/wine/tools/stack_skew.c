/* A host of its own that calls tavrin.dll's text commands on a stack aligned to 4 bytes
 * only, as a host built by another compiler may: the call is made with the stack pointer
 * 4, 8 and 12 bytes off a 16-byte boundary, and every result must be the aligned call's.
 * A vector spill the compiler took to be aligned would fault instead.
 *
 *   stack_skew.exe TAVRIN.DLL      prints one line per call that differs, then "N calls, M differ"
 */
#include <windows.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>

#pragma pack(push, 1)
/* Packed to 36 bytes, with realValue at offset 12 and handle at 28. The DLL reads and writes the
   same bytes, so the field order, the sizes and the one-byte packing have to stay as they are. */
typedef struct {
    char type;
    uint8_t unused1;
    int16_t width;
    uint32_t length;
    int32_t intValue;
    double realValue;
    int64_t currencyValue;
    uint32_t handle;
    uint32_t unused2;
} HostValue;
/* request selects the operation and gives target its meaning: the service callback when attaching,
   a command's handler when running one. param0 carries a value in and the answer out. With the
   packing, records begins at offset 38. */
typedef struct {
    uint32_t param0, param1;
    uint8_t hostWords1[12];
    int32_t request;
    void* target;
    uint8_t hostWords2[8];
    int16_t count;
    HostValue records[4];
} HostCall;
/* Filled in by the DLL for each callback. service picks its action by code and finds in param0
   either the address of a value or an error number. */
typedef struct {
    uint32_t param0, param1, param2, param3;
    int32_t code, status;
    uint32_t param4;
} ServiceCall;
typedef struct {
    const char* name;
    void* handler;
    int16_t argCount;
    const char* signature;
} CommandInfo;
typedef struct CommandTable {
    const struct CommandTable* next;
    int16_t count;
    const CommandInfo* rows;
} CommandTable;
#pragma pack(pop)

/* Fast-call passes the one argument in ECX, which call_skewed relies on when it makes the call by
   hand. */
typedef uint32_t(__fastcall* Dispatch)(HostCall*);

static Dispatch dispatch;
/* Two 16-bit header words followed by 256 four-byte entries; slotTable has three header words and
   64 entries. Both are static, so the addresses given to the DLL stay valid for the whole run. */
static uint8_t handleTable[4 + 4 * 256];
static uint8_t slotTable[6 + 4 * 64];

/* The last call's result. */
static char resultType;
static int32_t resultInt;
static char resultText[16384];
static uint32_t resultLength;
static int32_t raised;

/* Asks the DLL itself for something; the answer comes back in param0 of the record, not as the
   return value. Code 2 makes a handle for p0 bytes, 6 gives the address of a handle's data and 4
   gives the handle back. */
static uint32_t request(int32_t code, uint32_t p0, uint32_t p1) {
    HostCall call;
    memset(&call, 0, sizeof call);
    call.request = code;
    call.param0 = p0;
    call.param1 = p1;
    dispatch(&call);
    return call.param0;
}

/* The DLL calls this while a command is still running, so it only stores the outcome in the
   statics above, and answer() turns that into text once the command has returned. */
static void __fastcall service(ServiceCall* call) {
    if (call->code == 11) {
        HostValue v;
        memcpy(&v, (const void*)(uintptr_t)call->param0, sizeof v);
        resultType = v.type;
        /* A logical carries its truth value in length, not in intValue. */
        resultInt = v.type == 'L' ? (int32_t)v.length : v.intValue;
        resultLength = 0;
        /* A text that is empty or longer than resultText is not copied and leaves resultLength at
           0. */
        if ((v.type == 'C' || v.type == 'V' || v.type == 'H') && v.length > 0 && v.length <= sizeof resultText) {
            const uint8_t* data = (const uint8_t*)(uintptr_t)request(6, v.handle, 0);
            if (data != NULL) {
                memcpy(resultText, data, v.length);
                resultLength = v.length;
            }
        }
        /* A result of type 'H' hands its handle over to the host, so it is given back here, after
           the bytes have been copied. Argument handles are given back by main. */
        if (v.type == 'H' && v.handle != 0) request(4, v.handle, 0);
    } else if (call->code == 83 || call->code == 84) {
        raised = (int32_t)call->param0;
    }
}

/* DispatchAPI with the stack pointer `skew` bytes below a 16-byte boundary. */
static void call_skewed(HostCall* call, uint32_t skew) {
    /* The entry is fast-call: the record in ECX; EAX, ECX and EDX are the callee's. */
    uint32_t fn = (uint32_t)(uintptr_t)dispatch, record = (uint32_t)(uintptr_t)call, by = skew;
    /* ESI keeps the old stack pointer because a callee must preserve it. With ESP at 0x1008 and a
       skew of 4, the mask gives 0x1000 and the subtraction 0xFFC. The call then pushes its
       four-byte return address, the same at every skew. The registers the callee may change are
       listed as both inputs and outputs, so the compiler doesn't expect their old values
       afterwards. */
    __asm__ volatile(
        "movl %%esp, %%esi\n\t"
        "andl $-16, %%esp\n\t"
        "subl %%edx, %%esp\n\t"
        "call *%%eax\n\t"
        "movl %%esi, %%esp\n\t"
        : "+a"(fn), "+c"(record), "+d"(by)
        :
        : "esi", "memory", "cc");
}

static const CommandInfo* command(const CommandTable* table, const char* name) {
    for (; table != NULL; table = table->next)
        for (int i = 0; i < table->count; ++i)
            if (strcmp(table->rows[i].name, name) == 0) return &table->rows[i];
    return NULL;
}

/* Needs the DLL attached, since the bytes live in a handle it makes. The caller has to give that
   handle back. */
static HostValue text(const char* bytes, uint32_t n) {
    HostValue v;
    memset(&v, 0, sizeof v);
    v.type = 'C';
    v.length = n;
    v.handle = request(2, n, 1);
    if (n > 0) memcpy((void*)(uintptr_t)request(6, v.handle, 0), bytes, n);
    return v;
}

static HostValue integer(int32_t value) {
    HostValue v;
    memset(&v, 0, sizeof v);
    v.type = 'I';
    v.intValue = value;
    return v;
}

/* The last call's result as text, for comparing. */
static void answer(char* out, size_t room) {
    if (raised != 0) snprintf(out, room, "error %ld", (long)raised);
    else if (resultType == 'C' || resultType == 'V' || resultType == 'H')
        snprintf(out, room, "%c %lu %.*s", resultType, (unsigned long)resultLength,
                 (int)(resultLength < 60 ? resultLength : 60), resultText);
    else snprintf(out, room, "%c %ld", resultType, (long)resultInt);
}

int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: stack_skew TAVRIN.DLL\n");
        return 2;
    }
    HMODULE dll = LoadLibraryA(argv[1]);
    if (dll == NULL) {
        fprintf(stderr, "cannot load %s (%lu)\n", argv[1], GetLastError());
        return 2;
    }
    dispatch = (Dispatch)(void*)GetProcAddress(dll, "@DispatchAPI@4");
    if (dispatch == NULL) return 2;
    uint16_t one = 1, handles = 256, slots = 64, none = 0;
    memcpy(handleTable, &one, 2);
    memcpy(handleTable + 2, &handles, 2);
    memcpy(slotTable, &one, 2);
    memcpy(slotTable + 2, &none, 2);
    memcpy(slotTable + 4, &slots, 2);
    HostCall attach;
    memset(&attach, 0, sizeof attach);
    attach.request = 0;
    attach.target = (void*)service;
    attach.param0 = (uint32_t)(uintptr_t)handleTable;
    attach.param1 = (uint32_t)(uintptr_t)slotTable;
    dispatch(&attach);
    const CommandTable* table = (const CommandTable*)(uintptr_t)attach.param0;

    /* Prose of three lengths: 20 bytes is less than an AVX2 vector (the SSE2 kernels take it
     * there), 100 and 5000 take the widest path. */
    static char prose[6000], upper[6000], property[6000];
    const char* line = "lorem ipsum dolor sit amet, consectetur adipiscing elit; sed do WORD eiusmod\r\n";
    for (size_t i = 0; i < sizeof prose; ++i) prose[i] = line[i % strlen(line)];
    for (size_t i = 0; i < sizeof prose; ++i)
        upper[i] = (prose[i] >= 'a' && prose[i] <= 'z') ? prose[i] - 32 : prose[i];
    memset(property, ' ', sizeof property);
    const uint32_t lengths[] = {20, 100, 5000};

    int calls = 0, differ = 0;
    for (int l = 0; l < 3; ++l) {
        const uint32_t n = lengths[l];
        memcpy(property + n - 14, "Back-Color = 1", 14);
        struct {
            const char* name;
            int count;
            HostValue args[3];
        } cases[] = {
            {"TOKENCOUNT", 2, {text(prose, n), integer(1)}},
            {"ATDELIM", 2, {text(prose, n), text("|", 1)}},
            {"ATDIGIT", 1, {text(prose, n)}},
            {"ATNONALNUM", 1, {text(prose, n)}},
            {"CTRIM", 2, {text(prose, n), integer(1)}},
            {"TO1LINE", 1, {text(prose, n)}},
            {"ATCW", 2, {text("word", 4), text(prose, n)}},
            {"BEFOREATC", 2, {text("DOLOR", 5), text(prose, n)}},
            {"AFTERATC", 3, {text("0123456789;", 11), text(prose, n), integer(2)}},
            {"EQC", 2, {text(prose, n), text(upper, n)}},
            {"I2PROPERTY", 2, {text("back color", 10), text(property, n)}},
        };
        for (size_t c = 0; c < sizeof cases / sizeof cases[0]; ++c) {
            const CommandInfo* row = command(table, cases[c].name);
            if (row == NULL) {
                printf("no command %s\n", cases[c].name);
                return 1;
            }
            char first[128] = "", now[128];
            for (uint32_t skew = 0; skew < 16; skew += 4) {
                HostCall call;
                memset(&call, 0, sizeof call);
                call.request = 1;
                call.target = row->handler;
                call.count = (int16_t)cases[c].count;
                memcpy(call.records, cases[c].args, sizeof cases[c].args);
                resultType = 0;
                raised = 0;
                call_skewed(&call, skew);
                answer(now, sizeof now);
                ++calls;
                if (skew == 0) {
                    strcpy(first, now);
                } else if (strcmp(first, now) != 0) {
                    ++differ;
                    printf("%s at %lu bytes, stack %lu off: %s, aligned: %s\n", cases[c].name, (unsigned long)n,
                           (unsigned long)skew, now, first);
                }
            }
            for (int a = 0; a < cases[c].count; ++a)
                if (cases[c].args[a].type == 'C') request(4, cases[c].args[a].handle, 0);
        }
    }
    printf("%d calls, %d differ\n", calls, differ);
    return differ == 0 ? 0 : 1;
}
