// The library's entry point: every request of the host arrives here.
#include "bridge/commands.h"
#include "bridge/handles.h"
#include "bridge/services.h"
#include "bridge/trace.h"
#include "platform/win32.h"

namespace tav {
namespace {

// Makes this request the unwind target while it runs, and gives the outer request's
// target back on every way out.
class UnwindScope {
public:
    UnwindScope() : saved_(UnwindTarget) { UnwindTarget = this; }
    ~UnwindScope() { UnwindTarget = saved_; }
    UnwindScope(const UnwindScope&) = delete;
    UnwindScope& operator=(const UnwindScope&) = delete;

private:
    const void* saved_;
};

void AnswerTable(HostCall* call) {
    call->param0 = Address(&Commands);
    call->param1 = TableAnswer;
}

// Carries out one request of the host.
void ServeRequest(HostCall* call) {
    switch (call->request) {
    case RequestAttach:
        Host.callback = reinterpret_cast<ServiceCallback>(call->target);
        Host.handles = reinterpret_cast<HandleTable*>(static_cast<uintptr_t>(call->param0));
        Host.slots = reinterpret_cast<SlotTable*>(static_cast<uintptr_t>(call->param1));
        AnswerTable(call);
        break;
    case RequestQueryTable: AnswerTable(call); break;
    case RequestCallHandler: {
        TAV_TRACE_COMMAND(call);
        reinterpret_cast<CommandHandler>(call->target)(&call->argBlock);
        break;
    }
    case RequestAllocBlock:
        call->param0 = AllocHandle(call->param0, static_cast<uint16_t>(call->param1 & 0xFFFF));
        break;
    case RequestFreeBlock: FreeHandle(call->param0); break;
    case RequestBlockPointer: call->param0 = Address(HandlePointer(call->param0)); break;
    case RequestCallPair: reinterpret_cast<PairFunction>(call->target)(call->param0, call->param1); break;
    case RequestCallWithBlock: {
        uint32_t result = reinterpret_cast<BlockFunction>(call->target)(call->param0, &call->argBlock);
        call->param0 = result;
        break;
    }
    case RequestAllocSlot: call->param0 = AllocSlot(call->param0); break;
    case RequestFreeSlot: FreeSlot(call->param0); break;
    case RequestGetSlot: call->param0 = GetSlot(call->param0); break;
    default: break;
    }
}

}  // namespace
}  // namespace tav

extern "C" TAV_EXPORT uint32_t TAV_FASTCALL DispatchAPI(tav::HostCall* call) {
    tav::UnwindScope scope;
    try {
        tav::ServeRequest(call);
    } catch (const tav::HostUnwind&) {
        // A host error ended the request; the host already knows of it.
    } catch (...) {
        // Nothing may unwind into the host's frames.
    }
    return 0;
}

#if TAV_PLATFORM_WINDOWS
extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) DisableThreadLibraryCalls(instance);
    return TRUE;
}
#endif
