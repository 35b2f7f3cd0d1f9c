#include "bridge/host_services.h"

#include <cstring>

namespace tav {

namespace {

// The host's own meaning of the title service's third argument and of the read's fourth.
constexpr uint32_t TitleRequest = 3;
constexpr uint32_t ReadRequest = 1;
// What the lookup service's flag asks for: the window bearing a title, or the main window.
constexpr uint32_t LookupByTitle = 0;
constexpr uint32_t LookupMainWindow = 1;

}  // namespace

FieldContents::FieldContents(HostRef& ref) {
    channel_ = CallService(ServiceGetAreaChannel, static_cast<int32_t>(ref.where));
    const int32_t position = Signed(CallService(ServiceGetFieldOffset, &ref));
    if (position < 0) {
        error_ = ErrorFromAnswer(position);
        return;
    }
    position_ = static_cast<uint32_t>(position);
    const int32_t size = Signed(CallService(ServiceGetFieldLength, &ref));
    size_ = size > 0 ? static_cast<uint32_t>(size) : 0;
}

// Offsets count from the start of the field's contents: with the contents at 1200, an offset of 50
// seeks to 1250 in the channel.
void FieldContents::seek(uint32_t offset) const { CallService(ServiceSeekChannel, channel_, position_ + offset, 0u); }

bool FieldContents::read(void* out, uint32_t n) const {
    return Signed(CallService(ServiceReadChannel, channel_, out, n, ReadRequest)) == static_cast<int32_t>(n);
}

LoadedVariable::LoadedVariable(HostRef& ref) : value_(ZeroValue()) {
    const int32_t answer = Signed(CallService(ServiceLoadReference, &ref, &value_));
    if (answer < 0) {
        error_ = ErrorFromAnswer(answer);
        return;
    }
    // The guard takes the block whatever the value's type. The value goes on naming that block, so
    // it is good only until the block is freed.
    copy_.reset(value_.handle);
}

void ReturnLoadedValue(const LoadedVariable& loaded) { ReturnValue(&loaded.value()); }

int32_t StoreValue(HostRef& ref, const HostValue& value) {
    const int32_t answer = Signed(CallService(ServiceStoreReference, &ref, &value));
    return answer < 0 ? ErrorFromAnswer(answer) : 0;
}

void StoreInteger(HostRef& ref, int32_t value) {
    const HostValue v = IntegerValue(value);
    CallService(ServiceStoreReference, &ref, &v);
}

uint32_t CurrentWindow() { return CallService(ServiceGetCurrentWindow, 0u); }

void ReadWindowTitle(uint32_t w, char (&buffer)[TitleBufferSize]) {
    // Cleared first, so a title the host does not write reads as an empty string.
    std::memset(buffer, 0, sizeof buffer);
    CallService(ServiceGetWindowTitle, w, buffer, TitleRequest);
    buffer[TitleBufferSize - 1] = 0;
}

uint32_t WindowTitled(const char* title) { return CallService(ServiceLookupWindow, title, LookupByTitle); }

uint32_t MainWindow() { return CallService(ServiceLookupWindow, 0u, LookupMainWindow); }

uint32_t WindowEdgeOf(uint32_t w, WindowEdge edge) { return CallService(ServiceGetWindowEdge, w, edge, 0u); }

void ActOnWindow(uint32_t w, WindowAction action) { CallService(ServiceWindowCommand, w, action); }

uint32_t SystemWindow(uint32_t w) { return CallService(ServiceGetSystemWindow, w); }

PositionPair WindowCursor(uint32_t w) {
    // Starts as 0, 0, which is what the caller gets if the host fills in nothing.
    PositionPair at;
    CallService(ServiceGetWindowCursor, &at, w, 0u);
    return at;
}

PositionPair MousePosition() {
    PositionPair at;
    CallService(ServiceGetMousePosition, &at, 0u);
    return at;
}

int32_t FindName(const char* name) { return Signed(CallService(ServiceFindName, name)); }

bool NameResolves(uint32_t index, int32_t where) {
    // The host builds a reference there; only whether it could is wanted.
    uint8_t ref[ResolvedRefSize] = {};
    return CallService(ServiceResolveName, index, where, ref) != 0;
}

}  // namespace tav
