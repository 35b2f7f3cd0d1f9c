#include "runtime.h"

#include <algorithm>
#include <cstring>

#include "host_ref.h"
#include "memory_inspect.h"

namespace tavhost {

Runtime* Runtime::current_ = nullptr;

// An argument with its reference resolved, before any block is taken for it.
struct Runtime::PendingArgument {
    // Points into the caller's argument list, so that list must outlive this object. It stays null
    // when ref is set.
    const Value* value = nullptr;
    std::optional<RefBody> ref;
};

namespace {

// The HostCall of request 1 with its records inside: 36 + 2 + 36 * n bytes, kept in
// 8-byte words so that the record starts aligned as the host's own would.
size_t CallWords(size_t records) {
    // The added 7 rounds up to whole words: two records need 36 + 2 + 72 = 110 bytes, and 117 / 8
    // gives 14 words, or 112 bytes.
    return (offsetof(tav::HostCall, argBlock) + tav::ArgBlockSize(static_cast<int>(records)) + 7) / 8;
}
// The reference points into the vector's storage, so it is good only until the vector is resized
// or given new storage.
tav::HostCall& CallIn(std::vector<uint64_t>& words) { return *reinterpret_cast<tav::HostCall*>(words.data()); }

// Starts as all zeros, so records past the arguments actually passed read as zero and not as
// leftover memory.
class CallBuffer {
public:
    explicit CallBuffer(size_t records) : words_(CallWords(records), 0) {}
    tav::HostCall& call() { return CallIn(words_); }

private:
    std::vector<uint64_t> words_;
};

// Marks a slot as taken for the table-full fault. The address of a host object, so
// that it never passes for one of the system's blocks.
const uint32_t TableFullMarker[4] = {};

uint32_t MarkerWord() { return WordOf(TableFullMarker); }

}  // namespace

// The table sizes are in bytes and the storage is in 4-byte words, hence the rounding up. The
// library is given the addresses of both tables, so neither vector may be resized while the
// runtime lives.
Runtime::Runtime(DispatchFunction dispatch, uint16_t handleCapacity, uint16_t slotCapacity)
    : dispatch_(dispatch),
      handleStorage_((tav::HandleTableSize(handleCapacity) + 3) / 4, 0),
      slotStorage_((tav::SlotTableSize(slotCapacity) + 3) / 4, 0) {
    // Both tables must be filled in before the attach hands them over. Searches start at 1 because
    // handle 0 means no block.
    handleTable().hint = 1;
    handleTable().capacity = handleCapacity;
    slotTable().hint = 1;
    slotTable().used = 0;
    slotTable().capacity = slotCapacity;

    // Set ahead of the dispatch, so that a service asked for during the attach already finds this
    // runtime.
    current_ = this;
    tav::HostCall attach{};
    attach.request = tav::RequestAttach;
    attach.target = reinterpret_cast<void*>(&Runtime::ServiceEntry);
    attach.param0 = WordOf(&handleTable());
    attach.param1 = WordOf(&slotTable());
    dispatch_(&attach);
    // The same two parameters carry the answer back: the table addresses went out in them, and the
    // command table and the attach answer are read from them.
    commands_ = AtAddress<const tav::CommandTable>(attach.param0);
    attachAnswer_ = attach.param1;
}

Runtime::~Runtime() {
    // Nothing of the host outlives a command in the table, but a test may stop midway.
    tav::HandleTable& t = handleTable();
    for (uint32_t i = 1; i < t.capacity; ++i) {
        uint32_t block = t.block(i);
        // A marker is not a block of the system, so it must not be passed to the library to be
        // freed.
        if (block != 0 && block != MarkerWord()) freeBlock(i);
    }
    // A runtime made later may have taken over as the current one, and it must stay so.
    if (current_ == this) current_ = nullptr;
}

tav::HandleTable& Runtime::handleTable() { return *reinterpret_cast<tav::HandleTable*>(handleStorage_.data()); }
tav::SlotTable& Runtime::slotTable() { return *reinterpret_cast<tav::SlotTable*>(slotStorage_.data()); }

const tav::CommandInfo* Runtime::command(std::string_view name) const {
    std::string wanted = FoldName(name);
    // The library's own chain is searched first, then the added tables in the order they came, so
    // an added command cannot replace a library command of the same name.
    std::vector<const tav::CommandTable*> tables{commands_};
    tables.insert(tables.end(), extraCommands_.begin(), extraCommands_.end());
    for (const tav::CommandTable* first : tables)
        for (const tav::CommandTable* t = first; t != nullptr; t = t->next)
            for (int16_t i = 0; i < t->count; ++i)
                if (FoldName(t->rows[i].name) == wanted) return &t->rows[i];
    return nullptr;
}

// The answer comes back in param0, over the argument that went out there. Callers whose request
// has no answer ignore the returned value.
uint32_t Runtime::request(tav::Request code, uint32_t param0, uint32_t param1) {
    tav::HostCall call{};
    call.request = code;
    call.param0 = param0;
    call.param1 = param1;
    dispatch_(&call);
    return call.param0;
}

tav::MemHandle Runtime::allocBlock(uint32_t bytes, uint16_t tag) { return request(tav::RequestAllocBlock, bytes, tag); }
void Runtime::freeBlock(tav::MemHandle handle) { request(tav::RequestFreeBlock, handle); }
uint8_t* Runtime::blockData(tav::MemHandle handle) {
    return AtAddress<uint8_t>(request(tav::RequestBlockPointer, handle));
}

CallResult Runtime::call(std::string_view name, const std::vector<Argument>& args) {
    const tav::CommandInfo* row = command(name);
    if (row == nullptr) throw UsageError("no command " + FoldName(name));
    return call(*row, args);
}

// Turns names into numbers and takes no block, so an unknown alias or field can throw with nothing
// to free. A variable made here for an earlier argument stays even if a later argument throws.
Runtime::PendingArgument Runtime::resolve(const Argument& arg) {
    PendingArgument pending;
    if (const auto* value = std::get_if<Value>(&arg)) {
        pending.value = value;
    } else if (const auto* variable = std::get_if<VariableArg>(&arg)) {
        RefBody ref;
        ref.id = variables_.ensure(variable->name);
        pending.ref = ref;
    } else {
        const auto& field = std::get<FieldArg>(arg);
        int area = workAreas_.areaOf(field.alias);
        if (area == 0) throw UsageError("no table has the alias " + FoldName(field.alias));
        auto index = workAreas_.table(area)->field(field.field);
        if (!index) throw UsageError("table " + FoldName(field.alias) + " has no field " + FoldName(field.field));
        RefBody ref;
        // An area of 1 or more marks the reference as a field. The load and store services tell
        // fields from variables by this number.
        ref.where = static_cast<int16_t>(area);
        ref.id = *index;
        pending.ref = ref;
    }
    return pending;
}

// Adds any new block to the list, which makes the caller responsible for freeing it. A false
// return means no block was added for this argument, though those of earlier arguments remain in
// the list.
bool Runtime::fillRecord(tav::ArgRecord& record, const PendingArgument& arg, std::vector<tav::MemHandle>& blocks) {
    if (arg.ref) {
        WriteRef(&record, *arg.ref);
        return true;
    }
    const Value& v = *arg.value;
    tav::HostValue out{};
    if (!toRecord(v, ArgumentTag, out)) return false;
    if (out.handle != 0) blocks.push_back(out.handle);
    if (v.type == 'I' || v.type == 'N') out.width = DisplayWidth;
    std::memcpy(&record, &out, sizeof out);
    return true;
}

// The length field has three uses: the byte count for text, the decimals for N, and 1 or 0 for L.
// "abc" thus gives type C, length 3 and the handle of a new block. The tag tells apart blocks made
// for arguments from those made for loads.
bool Runtime::toRecord(const Value& v, uint16_t tag, tav::HostValue& out) {
    out = tav::HostValue{};
    out.width = v.width;
    switch (v.type) {
    case 'C':
    case 'V':
    case 'H': {
        // Text goes over in a new block of the host's; an H result becomes a plain value.
        tav::MemHandle h = copyToBlock(v.text, tag);
        if (h == 0) return false;
        out.type = v.type == 'V' ? 'V' : 'C';
        out.width = 0;
        out.length = static_cast<uint32_t>(v.text.size());
        out.handle = h;
        break;
    }
    case 'I':
        out.type = 'I';
        out.intValue = v.integer;
        break;
    case 'N':
        out.type = 'N';
        out.realValue = v.real;
        out.length = v.decimals;
        break;
    case 'L':
        out.type = 'L';
        out.length = v.logical ? 1 : 0;
        break;
    case 'Y':
        out.type = 'Y';
        out.currencyValue = v.currency;
        break;
    default: out.type = NoValueLetter; break;
    }
    return true;
}

CallResult Runtime::call(const tav::CommandInfo& row, const std::vector<Argument>& args) {
    std::vector<PendingArgument> pending;
    for (const Argument& arg : args) pending.push_back(resolve(arg));

    Runtime* outer = current_;
    current_ = this;
    windows_.pump();

    // Never fewer records than the signature lists: a handler may read an optional
    // argument's record without looking at the count.
    size_t records = std::max<size_t>(args.size(), static_cast<size_t>(std::max<int16_t>(row.argCount, 0)));
    CallBuffer buffer(records);
    tav::HostCall& call = buffer.call();
    call.request = tav::RequestCallHandler;
    call.target = reinterpret_cast<void*>(row.handler);
    call.argBlock.count = static_cast<int16_t>(args.size());

    std::vector<tav::MemHandle> blocks;
    std::vector<std::pair<uint32_t, tav::MemHandle>> argBlocks;  // argument number, block
    bool filled = true;
    for (size_t k = 0; k < pending.size() && filled; ++k) {
        size_t before = blocks.size();
        filled = fillRecord(call.argBlock.arg(static_cast<int>(k) + 1), pending[k], blocks);
        if (blocks.size() > before) argBlocks.emplace_back(static_cast<uint32_t>(k + 1), blocks.back());
    }

    CallState state;
    CallState* outerState = active_;
    if (!filled) {
        state.error = HostErrorNoMemory;
    } else {
        active_ = &state;
        std::vector<uint32_t> markers;
        if (faults_.tableFull) {
            faults_.tableFull = false;
            markers = fillTable();
        }
        dispatch_(&call);
        emptyTable(markers);
        active_ = outerState;
    }

    lastReport_ = checkHandles(row, argBlocks);
    for (std::string& note : state.notes) lastReport_.notes.push_back(std::move(note));
    if (!lastReport_.clean()) problems_.push_back(lastReport_);
    current_ = outer;

    CallResult result;
    result.error = state.error;
    if (state.error == 0) result.value = std::move(state.result);
    return result;
}

RepeatedCall::RepeatedCall(Runtime& runtime, std::string_view name, const std::vector<Argument>& args)
    : runtime_(runtime) {
    const tav::CommandInfo* row = runtime.command(name);
    if (row == nullptr) throw UsageError("no command " + FoldName(name));
    std::vector<Runtime::PendingArgument> pending;
    for (const Argument& arg : args) pending.push_back(runtime.resolve(arg));

    const size_t records = std::max<size_t>(args.size(), static_cast<size_t>(std::max<int16_t>(row->argCount, 0)));
    pristine_.assign(CallWords(records), 0);
    tav::HostCall& call = CallIn(pristine_);
    call.request = tav::RequestCallHandler;
    call.target = reinterpret_cast<void*>(row->handler);
    call.argBlock.count = static_cast<int16_t>(args.size());
    for (size_t k = 0; k < pending.size(); ++k) {
        if (!runtime.fillRecord(call.argBlock.arg(static_cast<int>(k) + 1), pending[k], blocks_)) {
            for (tav::MemHandle h : blocks_) runtime_.freeBlock(h);
            throw UsageError("no block for argument " + std::to_string(k + 1));
        }
    }
    words_ = pristine_;
}

RepeatedCall::~RepeatedCall() {
    // The runtime is held by reference and must outlive this object, because the blocks are freed
    // through it.
    for (tav::MemHandle h : blocks_) runtime_.freeBlock(h);
}

// The returned reference is to a member that the next run overwrites, so a caller that needs the
// result longer must copy it.
const CallResult& RepeatedCall::run() {
    // A command may write into its records; every run starts from the records as built.
    words_ = pristine_;
    // The result's storage stays with the state for the services to fill again.
    std::string storage = std::move(state_.result.text);
    state_.result = Value{};
    state_.result.text = std::move(storage);
    state_.error = 0;
    state_.notes.clear();

    Runtime* outer = Runtime::current_;
    Runtime::CallState* outerState = runtime_.active_;
    const bool tracing = runtime_.tracing_;
    Runtime::current_ = &runtime_;
    runtime_.active_ = &state_;
    runtime_.tracing_ = false;
    runtime_.dispatch_(&CallIn(words_));
    runtime_.tracing_ = tracing;
    runtime_.active_ = outerState;
    Runtime::current_ = outer;

    result_.error = state_.error;
    // Swapping rather than moving hands the previous result's text storage back to the state,
    // where the next run picks it up. Two buffers thus take turns.
    std::swap(result_.value, state_.result);
    // Only the type is reset on an error, which marks the value as absent and keeps its text
    // storage for later runs.
    if (result_.error != 0) result_.value.type = 0;
    return result_;
}

bool RepeatedCall::tableClean() {
    tav::HandleTable& t = runtime_.handleTable();
    for (uint32_t i = 1; i < t.capacity; ++i) {
        const uint32_t system = t.block(i);
        // A handle is the index of its slot, so the slot number can be looked up directly among
        // the argument handles.
        if (system != 0 && std::find(blocks_.begin(), blocks_.end(), i) == blocks_.end()) return false;
    }
    return true;
}

// Marks each free slot and returns their numbers, which emptyTable needs to undo it. With capacity
// 256 and slots 1 and 2 taken, slots 3 to 255 are marked, 253 in all.
std::vector<uint32_t> Runtime::fillTable() {
    std::vector<uint32_t> markers;
    tav::HandleTable& t = handleTable();
    for (uint32_t i = 1; i < t.capacity; ++i) {
        if (static_cast<uint32_t>(t.block(i)) == 0) {
            t.block(i) = MarkerWord();
            markers.push_back(i);
        }
    }
    return markers;
}

void Runtime::emptyTable(const std::vector<uint32_t>& markers) {
    if (markers.empty()) return;
    tav::HandleTable& t = handleTable();
    for (uint32_t i : markers)
        if (static_cast<uint32_t>(t.block(i)) == MarkerWord()) t.block(i) = 0;
    // The search for a free slot starts again from the lowest free one.
    uint16_t hint = 1;
    while (hint < t.capacity && static_cast<uint32_t>(t.block(hint)) != 0) ++hint;
    // With slots 1 and 2 taken the hint becomes 3. In a full table it ends equal to the capacity.
    t.hint = hint;
}

HandleReport Runtime::checkHandles(const tav::CommandInfo& row,
                                   const std::vector<std::pair<uint32_t, tav::MemHandle>>& args) {
    HandleReport report;
    report.command = row.name;
    tav::HandleTable& t = handleTable();

    for (const auto& [argument, h] : args) {
        uint32_t system = t.block(h);
        if (system == 0) {
            report.notes.push_back("argument " + std::to_string(argument) + "'s block was freed by the library");
            continue;
        }
        if (uint32_t count = SystemLockCount(system); count != 0) report.locked.push_back({argument, h, count});
        ReleaseSystemLocks(system);
        freeBlock(h);
    }

    for (uint32_t i = 1; i < t.capacity; ++i) {
        uint32_t system = t.block(i);
        if (system == 0) continue;
        LeftBlock left;
        left.slot = i;
        if (const uint8_t* data = blockData(i)) std::memcpy(&left.tag, data - tav::BlockHeaderSize, sizeof left.tag);
        uint32_t size = SystemBlockSize(system);
        left.size = size < tav::BlockHeaderSize ? 0 : static_cast<uint32_t>(size - tav::BlockHeaderSize);
        report.left.push_back(left);
        ReleaseSystemLocks(system);
        freeBlock(i);
    }
    return report;
}

std::vector<HandleReport> Runtime::takeHandleProblems() {
    std::vector<HandleReport> out;
    out.swap(problems_);
    return out;
}

Value Runtime::fieldValue(std::string_view alias, std::string_view field) const {
    int area = workAreas_.areaOf(alias);
    if (area == 0) throw UsageError("no table has the alias " + FoldName(alias));
    const Table& t = *workAreas_.table(area);
    auto index = t.field(field);
    if (!index) throw UsageError("table " + FoldName(alias) + " has no field " + FoldName(field));
    // With no current record there is no cell, and the value is empty text rather than an error.
    auto cell = t.cell(*index);
    return Value::Text(cell ? std::string(t.contents(*cell)) : std::string());
}

// Empty text still gets a block, so a returned 0 can only mean failure. The caller takes charge of
// the block.
tav::MemHandle Runtime::copyToBlock(std::string_view bytes, uint16_t tag) {
    tav::MemHandle h = allocBlock(static_cast<uint32_t>(bytes.size()), tag);
    if (h == 0) return 0;
    if (!bytes.empty()) {
        uint8_t* data = blockData(h);
        if (data == nullptr) {
            freeBlock(h);
            return 0;
        }
        std::memcpy(data, bytes.data(), bytes.size());
    }
    return h;
}

bool Runtime::readText(const tav::HostValue& value, std::string& out) {
    out.clear();
    uint32_t length = value.length;
    // Empty text succeeds without a look at the handle, so a record of length 0 needs no block.
    if (length == 0) return true;
    // The length must lie within the block: the host never reads past a block's end.
    tav::MemHandle h = value.handle;
    tav::HandleTable& t = handleTable();
    // The handle comes from the library's record, so its range is checked before it is used as an
    // index.
    if (h == 0 || h >= t.capacity) return false;
    uint32_t system = t.block(h);
    // The sum is made in 64 bits because a length near 4294967295 plus the header would wrap to a
    // small number in 32 bits and pass the test.
    if (system == 0 || SystemBlockSize(system) < length + uint64_t{tav::BlockHeaderSize}) return false;
    const uint8_t* data = blockData(h);
    if (data == nullptr) return false;
    out.assign(reinterpret_cast<const char*>(data), length);
    return true;
}

}  // namespace tavhost
