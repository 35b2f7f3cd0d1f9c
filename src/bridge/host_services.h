// What the commands ask of the host, in the form they use it: a table field's contents,
// a memory variable loaded as a copy the command owns, stores through references, the
// host's windows and its names. Each operation is one or a few host services, in the order
// the host expects them. services.h has the call itself, the results and the errors.
#pragma once

#include <cstddef>
#include <cstdint>

#include "bridge/abi.h"
#include "bridge/args.h"
#include "bridge/handles.h"
#include "bridge/services.h"

namespace tav {

// --- table fields --------------------------------------------------------------------

// Where a table field's contents lie in its work area's channel. The constructor asks for
// the channel, the contents' offset and their length (services 23, 25, 26).
class FieldContents {
public:
    explicit FieldContents(HostRef& ref);

    // The host error of a refused offset, 0 when the field was found. After a refusal the
    // length was not asked, and nothing may be read.
    int32_t error() const { return error_; }
    // The contents' length; 0 for a field whose length the host gives as 0 or less.
    uint32_t size() const { return size_; }

    // The next read starts `offset` bytes into the contents (service 34).
    void seek(uint32_t offset = 0) const;
    // Reads n bytes into `out` (service 33); false when the host read any other number.
    bool read(void* out, uint32_t n) const;

private:
    uint32_t channel_ = 0;
    uint32_t position_ = 0;
    uint32_t size_ = 0;
    int32_t error_ = 0;
};

// --- memory variables -------------------------------------------------------------------

// A memory variable's value, loaded through service 30 by the constructor. A loaded text's
// block is a copy that the command owns. The guard frees it (and any block the host gave
// with a value of another type) unless release() hands it on.
class LoadedVariable {
public:
    explicit LoadedVariable(HostRef& ref);
    LoadedVariable(const LoadedVariable&) = delete;
    LoadedVariable& operator=(const LoadedVariable&) = delete;

    // The host error of a refused load, 0 when the value arrived.
    int32_t error() const { return error_; }
    bool isText() const { return error_ == 0 && IsText(value_); }
    HostValue& value() { return value_; }
    const HostValue& value() const { return value_; }
    const OwnedHandle& copy() const { return copy_; }
    // The copy's block, now the caller's to free.
    MemHandle release() { return copy_.release(); }

private:
    HostValue value_;
    OwnedHandle copy_;
    int32_t error_ = 0;
};

// The loaded value as the command's result, as the host gave it; the guard still frees
// the copy afterwards.
void ReturnLoadedValue(const LoadedVariable& loaded);

// Service 29: the host copies `value` into the variable or field `ref` names. A block the
// value names stays the caller's. Returns 0, or the host error of a refusal.
int32_t StoreValue(HostRef& ref, const HostValue& value);
// The same for an integer; the host's answer is not looked at. A caller may pass an
// argument record as it came (RawReference): the host checks that it is a reference.
void StoreInteger(HostRef& ref, int32_t value);

// --- windows -------------------------------------------------------------------------

// The horizontal position first, then the vertical, as services 49 and 63 fill them.
struct PositionPair {
    uint32_t horizontal = 0;
    uint32_t vertical = 0;
};
static_assert(offsetof(PositionPair, horizontal) == 0);
static_assert(offsetof(PositionPair, vertical) == 4);
static_assert(sizeof(PositionPair) == 8);

// The host's current window; 0 for none.
uint32_t CurrentWindow();
// The title of window w, cut at the buffer's last byte whatever the host wrote.
void ReadWindowTitle(uint32_t w, char (&buffer)[TitleBufferSize]);
// The window bearing `title` (terminated), 0 for none.
uint32_t WindowTitled(const char* title);
// The main window, whose top and left edges are the origin of window positions.
uint32_t MainWindow();
uint32_t WindowEdgeOf(uint32_t w, WindowEdge edge);
// The host carries the action out itself and returns nothing.
void ActOnWindow(uint32_t w, WindowAction action);
// The system's handle of window w, as a number; 0 when the host has none.
uint32_t SystemWindow(uint32_t w);
PositionPair WindowCursor(uint32_t w);
PositionPair MousePosition();

// --- names ---------------------------------------------------------------------------

// The host's index of a name (terminated), negative for a name it does not know.
int32_t FindName(const char* name);
// Whether the name of that index denotes a variable or field in work area `where`.
bool NameResolves(uint32_t index, int32_t where);

}  // namespace tav
