/*
 * Plays the host's side of the library's calling interface and turns what happens into text.
 * attach comes first: it hands over the two tables kept here and the service callback, and keeps
 * the command table that comes back. run then resets the per-call state, builds requests or
 * argument records in memory and dispatches them. While the library works it calls back through
 * Serve, which finds the object in current_ and answers from plan_. After the dispatch, records
 * and blocks are compared with copies taken before it, and leftover blocks are freed through the
 * library's own requests.
 */
#include "scripted_host.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "host/memory_inspect.h"

namespace release {

namespace fs = std::filesystem;

// Serve is a plain function with no object argument, so it finds its host here. attach and run
// both set it; with several hosts alive, services go to whichever did so last.
ScriptedHost* ScriptedHost::current_ = nullptr;

namespace {

// Handle 0 means no block, so a table of 64 has room for blocks 1 to 63.
constexpr uint16_t HandleCapacity = 64;
constexpr uint16_t SlotCapacity = 16;
// The tag tells where a block came from: 1 for one built for an argument, 2 for one that load
// made. blockState prints it, so a block left behind shows its origin.
constexpr uint16_t ArgumentTag = 1;
constexpr uint16_t LoadedTag = 2;
// The errors this host answers on its own account, negated.
constexpr int32_t NoMemory = 182, NoVariable = 1001, NoTable = 1002, NoField = 1003, ReadOnly = 1004;

// Marks a slot taken while a call must find the table full: the address of a host object,
// never one of the system's blocks.
const uint32_t FullMarker[4] = {};
// Table entries are 32-bit words, so the marker's address is cut to the same width before it is
// stored or compared.
uint32_t MarkerWord() { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(FullMarker)); }

// Addresses travel in 32-bit request words. WordOf and At are inverses only while the address fits
// in 32 bits; a higher one would lose its upper half in WordOf.
template <typename T>
T* At(uint32_t address) {
    return reinterpret_cast<T*>(static_cast<uintptr_t>(address));
}
uint32_t WordOf(const void* p) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(p)); }
std::string Int(uint32_t w) { return std::to_string(static_cast<int32_t>(w)); }

// Two lowercase digits a byte in memory order, so the bytes 01 AA give "01aa".
std::string Hex(const void* bytes, size_t n) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (size_t i = 0; i < n; ++i) {
        const uint8_t b = static_cast<const uint8_t*>(bytes)[i];
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

// The fields of a value record that its type gives a meaning.
std::string Defined(const tav::HostValue& v) {
    char buffer[96];
    switch (v.type) {
    case 'I': std::snprintf(buffer, sizeof buffer, "I w%d %d", v.width, v.intValue); break;
    case 'L': std::snprintf(buffer, sizeof buffer, "L %u", v.length); break;
    case 'N': std::snprintf(buffer, sizeof buffer, "N w%d d%u %.17g", v.width, v.length, v.realValue); break;
    case 'Y': std::snprintf(buffer, sizeof buffer, "Y %lld", static_cast<long long>(v.currencyValue)); break;
    default: std::snprintf(buffer, sizeof buffer, "'%s'", Hex(&v.type, 1).c_str()); break;
    }
    return buffer;
}

// Filled by RecordPair and zeroed by runRequests before each dispatch, so a pair left from an
// earlier request cannot be mistaken for a new call.
uint32_t lastPair[2];
void TAV_FASTCALL RecordPair(uint32_t a, uint32_t b) {
    lastPair[0] = a;
    lastPair[1] = b;
}
// The answer depends on both arguments, so a lost or swapped one shows: with a = 5 and a block of
// count 1 it is 5 * 3 + 1 = 16.
uint32_t TAV_FASTCALL WithBlock(uint32_t a, tav::ArgBlock* block) {
    return a * 3 + static_cast<uint32_t>(block->count);
}

// The HostCall of a request with `records` argument records inside it, in 8-byte words.
std::vector<uint64_t> CallWords(size_t records) {
    // The record area has a length known only at run time, so the call lives in a vector. Whole
    // 8-byte words give it the alignment of its widest fields, adding 7 before the division rounds
    // up, and the zero fill leaves no chance bytes in unset fields.
    return std::vector<uint64_t>(
        (offsetof(tav::HostCall, argBlock) + tav::ArgBlockSize(static_cast<int>(records)) + 7) / 8, 0);
}
// The reference points into the vector's storage and holds only while the vector is neither
// resized nor destroyed.
tav::HostCall& CallIn(std::vector<uint64_t>& words) { return *reinterpret_cast<tav::HostCall*>(words.data()); }

}  // namespace

ScriptedHost::ScriptedHost(DispatchFunction dispatch, std::FILE* out)
    : dispatch_(dispatch),
      out_(out),
      handleStorage_((tav::HandleTableSize(HandleCapacity) + 3) / 4, 0),
      slotStorage_((tav::SlotTableSize(SlotCapacity) + 3) / 4, 0) {
    // Both storages are sized in 4-byte words, rounded up, before this call lays the tables out in
    // them.
    resetTables();
}

namespace {
// The tables are views of the vectors' storage. The library keeps using the addresses it was given
// in attach, so the vectors must not be resized afterwards.
tav::HandleTable& Handles(std::vector<uint32_t>& s) { return *reinterpret_cast<tav::HandleTable*>(s.data()); }
tav::SlotTable& Slots(std::vector<uint32_t>& s) { return *reinterpret_cast<tav::SlotTable*>(s.data()); }
}  // namespace

// Fills in place, which keeps the addresses valid. Entries are forgotten here, not freed, so the
// blocks of a call have to be released before the next reset; reportTables and the end of
// runCommand do that.
void ScriptedHost::resetTables() {
    std::fill(handleStorage_.begin(), handleStorage_.end(), 0);
    std::fill(slotStorage_.begin(), slotStorage_.end(), 0);
    // An all-zero table has no capacity, so both header fields are set again after the fill. A
    // hint of 1 is also the value reportTables takes as untouched.
    Handles(handleStorage_).hint = 1;
    Handles(handleStorage_).capacity = HandleCapacity;
    Slots(slotStorage_).hint = 1;
    Slots(slotStorage_).capacity = SlotCapacity;
}

void ScriptedHost::line(const std::string& text) {
    std::fputs(text.c_str(), out_);
    std::fputc('\n', out_);
}

// For requests that answer in param0. The dispatcher's own return value is dropped, so code that
// has to report it calls dispatch_ itself.
uint32_t ScriptedHost::request(int32_t code, uint32_t param0, uint32_t param1) {
    tav::HostCall call{};
    call.request = code;
    call.param0 = param0;
    call.param1 = param1;
    dispatch_(&call);
    return call.param0;
}

void ScriptedHost::attach() {
    // Set before the dispatch, so that a service asked for during the attach already finds this
    // host.
    current_ = this;
    tav::HostCall call{};
    call.request = tav::RequestAttach;
    call.target = reinterpret_cast<void*>(&ScriptedHost::Serve);
    call.param0 = WordOf(handleStorage_.data());
    call.param1 = WordOf(slotStorage_.data());
    const uint32_t returned = dispatch_(&call);
    // Kept for the life of the host: runCommand takes its handlers from here, and runRequests
    // checks a later table query against this same address.
    table_ = At<const tav::CommandTable>(call.param0);
    line("attach returned " + Int(returned) + ", answered " + Int(call.param1));
    if (table_ == nullptr) return;
    line("table next " + std::string(table_->next ? "set" : "null") + ", " + std::to_string(table_->count) + " rows");
    for (int i = 0; i < table_->count; ++i) {
        const tav::CommandInfo& row = table_->rows[i];
        // Shared handlers are named by the first earlier row that has the same one, since
        // addresses may differ between libraries. If rows 3, 5 and 8 share a handler, rows 5 and 8
        // both say "handler of row 3".
        int sameHandler = -1;
        for (int j = 0; j < i && sameHandler < 0; ++j)
            if (table_->rows[j].handler == row.handler) sameHandler = j;
        line("row " + std::to_string(i) + " " + row.name + " " + std::to_string(row.argCount) + " \"" + row.signature +
             "\"" + (sameHandler >= 0 ? " handler of row " + std::to_string(sameHandler) : ""));
    }
}

// Puts the host in the same state before each call, so a call's lines do not depend on those run
// before it. plan_ must be set before anything is dispatched, because serve reads its answers
// through it; it is cleared again at the end.
void ScriptedHost::run(const CallPlan& plan) {
    current_ = this;
    resetTables();
    plan_ = &plan;
    // A copy, because store changes variables during the call while the plan itself stays const.
    variables_ = plan.host.variables;
    positions_.clear();
    // Refusals are placed by counting services within one call, so the counts start again here.
    loads_ = stores_ = offsets_ = reads_ = 0;
    line("call " + std::to_string(plan.seed) + ":" + std::to_string(plan.index) + " " + Describe(plan));
    // A negative row marks a plan of bare requests; otherwise it is an index into the library's
    // command table.
    if (plan.row < 0) runRequests(plan);
    else runCommand(plan);
    plan_ = nullptr;
}

// Makes a block of bytes.size() + extra and returns its handle, or 0 when the library gives none.
// The caller owns the block and frees it by request. Text "abc" with extra 2 gives five bytes: a,
// b, c, Q and 0xAA.
tav::MemHandle ScriptedHost::newBlock(const std::string& bytes, uint32_t extra, uint16_t tag) {
    const tav::MemHandle h = request(tav::RequestAllocBlock, static_cast<uint32_t>(bytes.size() + extra), tag);
    if (h == 0) return 0;
    uint8_t* data = At<uint8_t>(request(tav::RequestBlockPointer, h));
    // The block exists although it has no address, so its handle is still returned for the caller
    // to free.
    if (data == nullptr) return h;
    std::memcpy(data, bytes.data(), bytes.size());
    // What lies past a text's length in its block: not the text's, and not a terminator.
    for (uint32_t i = 0; i < extra; ++i) data[bytes.size() + i] = static_cast<uint8_t>("Q\xAAz"[i % 3]);
    return h;
}

// The text of a C, V or H record; false when its block does not hold that many bytes.
bool ScriptedHost::readText(const tav::HostValue& value, std::string& out) {
    // Cleared first, so a failed read leaves no older text in out. An empty text succeeds without
    // a look at its handle, which may then be 0 or stale.
    out.clear();
    if (value.length == 0) return true;
    tav::HandleTable& t = Handles(handleStorage_);
    if (value.handle == 0 || value.handle >= t.capacity) return false;
    // The marker is ruled out before the size is asked for, since it is not a system block. The
    // sum is made in 64 bits: a length of 0xFFFFFFFF plus the header would wrap to a small number
    // in 32 bits and pass the test.
    const uint32_t system = t.block(value.handle);
    if (system == 0 || system == MarkerWord() ||
        tavhost::SystemBlockSize(system) < uint64_t{value.length} + tav::BlockHeaderSize)
        return false;
    const uint8_t* data = At<const uint8_t>(request(tav::RequestBlockPointer, value.handle));
    if (data == nullptr) return false;
    out.assign(reinterpret_cast<const char*>(data), value.length);
    return true;
}

// Describes the whole block behind its header, filler included, so a write past the text's length
// shows as a change. The handle must name a real block: runCommand therefore calls this before the
// full-table markers go in and after they come out.
std::string ScriptedHost::blockState(tav::MemHandle h) {
    const uint32_t system = Handles(handleStorage_).block(h);
    const uint32_t size = tavhost::SystemBlockSize(system);
    const uint8_t* data = At<const uint8_t>(request(tav::RequestBlockPointer, h));
    std::string bytes;
    uint16_t tag = 0;
    if (data != nullptr && size >= tav::BlockHeaderSize) {
        // The tag lies in the header just in front of the data the library hands out. Copying it
        // avoids any demand on alignment.
        std::memcpy(&tag, data - tav::BlockHeaderSize, sizeof tag);
        bytes.assign(reinterpret_cast<const char*>(data), size - tav::BlockHeaderSize);
    }
    return "tag " + std::to_string(tag) + ", lock " + std::to_string(tavhost::SystemLockCount(system)) + ", " +
           Summary(bytes);
}

void ScriptedHost::runCommand(const CallPlan& plan) {
    // table_ stays null when the attach answered no table.
    if (table_ == nullptr || plan.row >= table_->count) {
        line("  no such row");
        return;
    }
    const tav::CommandInfo& row = table_->rows[plan.row];
    // The plan's row is also looked up in Rows. A different name there is reported, and the call
    // goes on with the handler the library has in that row.
    if (std::strcmp(row.name, Rows[plan.row].name) != 0) line(std::string("  row is ") + row.name);
    if (plan.files) resetScratch(plan);

    // Room is made for the records the plan lists, while the count the library sees is set
    // separately from plan.count and need not be the same number.
    std::vector<uint64_t> words = CallWords(plan.records.size());
    tav::HostCall& call = CallIn(words);
    call.request = tav::RequestCallHandler;
    call.target = reinterpret_cast<void*>(row.handler);
    call.argBlock.count = plan.count;

    std::vector<tav::MemHandle> argumentBlocks;
    std::vector<std::string> blocksBefore;
    for (size_t k = 0; k < plan.records.size(); ++k) {
        const RecordPlan& r = plan.records[k];
        tav::ArgRecord& record = call.argBlock.arg(static_cast<int>(k) + 1);
        // The plan's filler goes in first and the defined fields over it. Fields the type gives no
        // meaning thus hold known bytes, and a library that reads one of them gives itself away in
        // the lines.
        std::memcpy(&record, r.filler, sizeof record);
        if (r.kind == RecordPlan::Value) {
            tav::HostValue& v = record.value;
            v.type = r.value.letter;
            switch (r.value.letter) {
            case 'C':
            case 'V':
            case 'H':
                // The length is set even when the plan wants no block, which gives a record with a
                // length and handle 0. Only handles that exist are remembered for the comparison
                // and the freeing below.
                v.length = static_cast<uint32_t>(r.value.text.size());
                v.handle = r.noBlock ? 0 : newBlock(r.value.text, r.blockExtra, ArgumentTag);
                if (v.handle != 0) argumentBlocks.push_back(v.handle);
                break;
            case 'I':
                v.width = 10;
                v.intValue = r.value.integer;
                break;
            case 'N':
                v.width = 10;
                v.length = r.value.length;
                v.realValue = r.value.real;
                break;
            case 'L': v.length = r.value.length; break;
            case 'Y': v.currencyValue = r.value.currency; break;
            default: break;
            }
        } else {
            // The id is copied as raw bytes into the reference's host data; describeRef, load,
            // store and the field services copy it back out the same way.
            record.ref.type = 'R';
            record.ref.where = r.where;
            std::memcpy(record.ref.hostData, &r.id, sizeof r.id);
        }
    }
    // Taken once all argument blocks exist and before the dispatch, as the state to compare with
    // afterwards.
    for (tav::MemHandle h : argumentBlocks) blocksBefore.push_back(blockState(h));
    std::vector<uint8_t> recordsBefore(
        reinterpret_cast<uint8_t*>(&call.argBlock),
        reinterpret_cast<uint8_t*>(&call.argBlock) + tav::ArgBlockSize(static_cast<int>(plan.records.size())));

    // A table with only so many free slots: the rest are taken for the length of the call.
    std::vector<uint32_t> marked;
    // A negative freeSlots leaves the table alone. Otherwise the scan starts at the table's hint,
    // skips taken entries, leaves that many open and marks the rest. With blocks in 1 and 2, a
    // hint of at most 3 and freeSlots 1, entry 3 stays open and 4 to 63 are marked.
    if (plan.host.freeSlots >= 0) {
        tav::HandleTable& t = Handles(handleStorage_);
        int32_t free = plan.host.freeSlots;
        for (uint32_t i = t.hint; i < t.capacity; ++i) {
            if (t.block(i) != 0) continue;
            if (free > 0) {
                --free;
                continue;
            }
            t.block(i) = MarkerWord();
            marked.push_back(i);
        }
    }

    const uint32_t returned = dispatch_(&call);

    // The markers come out before any reporting; otherwise reportTables would take them for blocks
    // left behind and ask to have them freed.
    for (uint32_t i : marked) Handles(handleStorage_).block(i) = 0;
    if (returned != 0) line("  returned " + Int(returned));
    const uint8_t* recordsAfter = reinterpret_cast<const uint8_t*>(&call.argBlock);
    for (size_t k = 0; k < plan.records.size(); ++k) {
        // The block is a 2-byte count followed by 36-byte records, so the third record (k = 2)
        // starts at 2 + 72 = 74. Lines number the records from 1, as arg() does.
        const size_t at = 2 + 36 * k;
        if (std::memcmp(recordsAfter + at, recordsBefore.data() + at, 36) != 0)
            line("  record " + std::to_string(k + 1) + " now " + Hex(recordsAfter + at, 36));
    }
    if (std::memcmp(recordsAfter, recordsBefore.data(), 2) != 0)
        line("  count now " + std::to_string(call.argBlock.count));
    for (size_t k = 0; k < argumentBlocks.size(); ++k) {
        std::string now = blockState(argumentBlocks[k]);
        if (now != blocksBefore[k]) line("  argument block " + std::to_string(argumentBlocks[k]) + " now " + now);
    }
    // Runs while the argument blocks are still in the table, because it tells them from leftovers
    // by their handles. They are freed just after it.
    reportTables(argumentBlocks);
    for (tav::MemHandle h : argumentBlocks) request(tav::RequestFreeBlock, h);
    if (plan.files) reportScratch();
}

// Blocks the call left in the table besides the arguments', and the slot table's contents;
// both are emptied for the next call.
void ScriptedHost::reportTables(const std::vector<tav::MemHandle>& argumentBlocks) {
    tav::HandleTable& t = Handles(handleStorage_);
    // Starts at 1 because 0 is not a handle. Freeing a leftover right after its line is printed
    // keeps the next resetTables from forgetting a live block.
    for (uint32_t i = 1; i < t.capacity; ++i) {
        if (t.block(i) == 0 || std::count(argumentBlocks.begin(), argumentBlocks.end(), i) != 0) continue;
        line("  block " + std::to_string(i) + " left: " + blockState(i));
        request(tav::RequestFreeBlock, i);
    }
    tav::SlotTable& s = Slots(slotStorage_);
    // Silent when the slot table is as resetTables left it. A hint that moved is reported even
    // with no slot in use.
    if (s.used != 0 || s.hint != 1) {
        std::string slots = "  slots used " + std::to_string(s.used) + ", hint " + std::to_string(s.hint) + ":";
        for (uint32_t i = 0; i < s.capacity; ++i)
            if (s.slot(i) != 0) slots += " " + std::to_string(i) + "=" + Int(s.slot(i));
        line(slots);
    }
}

// Sends the plan's requests in order and can feed one request's answer into a later one. If
// request 0 allocates a block and request 1 has handleRef 0, request 1 gets that block's handle as
// param0. A handleRef must name an earlier request, since answers grows as they are made.
void ScriptedHost::runRequests(const CallPlan& plan) {
    std::vector<uint32_t> answers;
    for (const RequestPlan& q : plan.requests) {
        std::vector<uint64_t> words = CallWords(1);
        tav::HostCall& call = CallIn(words);
        call.request = q.request;
        call.param0 = q.handleRef >= 0 ? answers[q.handleRef] : q.param0;
        call.param1 = q.param1;
        call.argBlock.count = 1;
        if (q.request == tav::RequestCallPair) call.target = reinterpret_cast<void*>(&RecordPair);
        if (q.request == tav::RequestCallWithBlock) call.target = reinterpret_cast<void*>(&WithBlock);
        lastPair[0] = lastPair[1] = 0;
        // Copied after the last field is set, so a difference afterwards comes from the dispatch.
        const std::vector<uint64_t> before = words;
        const uint32_t returned = dispatch_(&call);
        std::string text = "  request " + std::to_string(q.request) + " returned " + Int(returned);
        switch (q.request) {
        case tav::RequestAllocBlock:
        case tav::RequestAllocSlot:
        case tav::RequestGetSlot:
        case tav::RequestCallWithBlock: text += ", answered " + Int(call.param0); break;
        case tav::RequestBlockPointer:
            if (call.param0 == 0) {
                text += ", null";
            } else {
                // The address itself could differ from run to run. Reading the tag two bytes
                // before it shows that it points at a block's data without printing it.
                uint16_t tag;
                std::memcpy(&tag, At<uint8_t>(call.param0) - 2, sizeof tag);
                text += ", data of a block tagged " + std::to_string(tag);
            }
            break;
        case tav::RequestQueryTable:
            text += std::string(", ") +
                    (At<const tav::CommandTable>(call.param0) == table_ ? "the table" : "another table") + ", " +
                    Int(call.param1);
            break;
        case tav::RequestCallPair: text += ", called with " + Int(lastPair[0]) + ", " + Int(lastPair[1]); break;
        default: break;
        }
        // The requests listed here write an answer into the record, so a change is expected of
        // them. For the others a single changed byte is worth a note.
        if (q.request != tav::RequestQueryTable && q.request != tav::RequestAllocBlock &&
            q.request != tav::RequestAllocSlot && q.request != tav::RequestGetSlot &&
            q.request != tav::RequestCallWithBlock && q.request != tav::RequestBlockPointer && words != before)
            text += ", the record changed";
        // Added for requests without an answer too, which keeps the index in answers equal to the
        // request's place in the plan.
        answers.push_back(call.param0);
        line(text);
    }
    reportTables({});
}

// --- services --------------------------------------------------------------------------

void TAV_FASTCALL ScriptedHost::Serve(tav::ServiceCall* call) {
    if (current_ != nullptr) current_->serve(*call);
}

// Counts the service even when no refusal is planned. at counts from 1: with at = 2 the first use
// passes, the second is refused and the third passes again. An at of 0 refuses nothing.
bool ScriptedHost::refuses(const Refusal& r, uint32_t& counter) { return ++counter == r.at && r.at != 0; }

const WindowPlan* ScriptedHost::window(uint32_t number) const {
    // Number 0 stands for no window, so it finds nothing even if a plan should list it.
    if (plan_ == nullptr || number == 0) return nullptr;
    for (const WindowPlan& w : plan_->host.windows)
        if (w.number == number) return &w;
    return nullptr;
}

std::string ScriptedHost::describeRef(uint32_t address) {
    if (address == 0) return "null";
    const auto* ref = At<const tav::HostRef>(address);
    uint32_t id;
    std::memcpy(&id, ref->hostData, sizeof id);
    return std::string(ref->type == 'R' ? "ref" : "not-a-ref '" + Hex(&ref->type, 1) + "'") + "(" +
           std::to_string(ref->where) + "," + std::to_string(id) + ")";
}

std::string ScriptedHost::describeValue(uint32_t address) {
    if (address == 0) return "null";
    // Works on a copy, so the record's address needs no particular alignment.
    tav::HostValue v;
    std::memcpy(&v, At<const void>(address), sizeof v);
    if (v.type != 'C' && v.type != 'V' && v.type != 'H') return Defined(v);
    std::string text;
    std::string out = std::string(1, v.type) + " " + std::to_string(v.length) + " ";
    out += readText(v, text) ? Summary(text) : "without a block that holds it";
    // A text record's other fields are zero, or whatever an argument record of the host held.
    tav::HostValue rest = v;
    // The fields already described are zeroed in a second copy, and whatever is still not zero is
    // printed as hex. A library that leaves stray bytes in a text record thus writes a different
    // line.
    rest.type = 0;
    rest.length = 0;
    rest.handle = 0;
    const tav::HostValue zero{};
    if (std::memcmp(&rest, &zero, sizeof rest) != 0) out += " rest " + Hex(&rest, sizeof rest);
    // readText accepts an empty text without looking at its handle, so a block that comes with one
    // is mentioned here.
    if (v.type != 'H' && v.length == 0 && v.handle != 0) out += " with a block";
    return out;
}

// Answers one service and writes its line. An answer goes back in param0; a case that sets none
// leaves the record as it was. The parameters are copied first, and the description is made before
// the service acts, so the line shows what the library passed in.
void ScriptedHost::serve(tav::ServiceCall& c) {
    const uint32_t p0 = c.param0, p1 = c.param1, p2 = c.param2, p3 = c.param3;
    const HostPlan& host = plan_->host;
    std::string text;
    std::optional<uint32_t> answer;
    switch (c.code) {
    case tav::ServiceReturnValue: {
        text = "return " + describeValue(p0);
        tav::HostValue v;
        std::memcpy(&v, At<const void>(p0), sizeof v);
        // Freed after describeValue has read its text. A C or V result keeps its block, which is
        // reported as left unless it belongs to an argument.
        if (v.type == 'H' && v.handle != 0) request(tav::RequestFreeBlock, v.handle);  // the host's now
        break;
    }
    case tav::ServiceGetAreaChannel:
        text = "channel " + Int(p0);
        // Areas 1 to 3 have channels 101 to 103, and readChannel takes the 100 off again. The
        // comparison is signed, so a negative area gets 0 like the rest.
        answer = static_cast<int32_t>(p0) >= 1 && static_cast<int32_t>(p0) <= 3 ? 100 + p0 : 0;
        break;
    case tav::ServiceGetFieldOffset:
        text = "offset " + describeRef(p0);
        answer = fieldOffset(p0);
        break;
    case tav::ServiceGetFieldLength:
        text = "length " + describeRef(p0);
        answer = fieldLength(p0);
        break;
    case tav::ServiceStoreReference:
        text = "store " + describeRef(p0) + " " + describeValue(p1);
        answer = store(p0, p1);
        break;
    case tav::ServiceLoadReference:
        text = "load " + describeRef(p0);
        answer = load(p0, p1);
        break;
    case tav::ServiceReadChannel:
        // The buffer address p1 is left out of the line, because it may differ between runs. The
        // title, cursor and mouse services leave theirs out too.
        text = "read " + Int(p0) + " " + Int(p2) + " " + Int(p3);
        answer = readChannel(p0, p1, p2);
        break;
    case tav::ServiceSeekChannel:
        text = "seek " + Int(p0) + " " + Int(p1) + " " + Int(p2);
        // With p2 of 0 the position is absolute, otherwise relative. Unsigned wraparound makes
        // negative steps work: from 10, a step of -4 gives 6.
        positions_[p0] = p2 == 0 ? p1 : positions_[p0] + p1;
        break;
    case tav::ServiceGetWindowEdge: {
        text = "edge " + Int(p0) + " " + Int(p1) + " " + Int(p2);
        const WindowPlan* w = window(p0);
        answer = w != nullptr && p1 < 4 ? static_cast<uint32_t>(w->edges[p1]) : 0;
        break;
    }
    case tav::ServiceWindowCommand: text = "act " + Int(p0) + " " + Int(p1); break;
    case tav::ServiceGetCurrentWindow:
        text = "current " + Int(p0);
        answer = host.currentWindow;
        break;
    case tav::ServiceGetWindowTitle: {
        text = "title " + Int(p0) + " " + Int(p2);
        const WindowPlan* w = window(p0);
        // Cut so that the text and its terminator fit in TitleBufferSize. An unknown window gets
        // an empty string, so the buffer is written in either case.
        std::string title = w != nullptr ? w->title.substr(0, tav::TitleBufferSize - 1) : std::string();
        std::memcpy(At<char>(p1), title.c_str(), title.size() + 1);
        break;
    }
    case tav::ServiceGetWindowCursor: {
        text = "cursor " + Int(p1) + " " + Int(p2);
        const WindowPlan* w = window(p1);
        const int32_t pair[2] = {w ? w->cursor[0] : 0, w ? w->cursor[1] : 0};
        std::memcpy(At<void>(p0), pair, sizeof pair);
        break;
    }
    case tav::ServiceGetMousePosition:
        text = "mouse " + Int(p1);
        std::memcpy(At<void>(p0), host.mouse, sizeof host.mouse);
        break;
    // The error is written down and control returns to the library as from any other service;
    // nothing is unwound here. The suffix keeps the two service codes apart in the lines.
    case tav::ServiceRaiseError:
    case tav::ServiceRaiseErrorAlt:
        text = "raise " + Int(p0) + (c.code == tav::ServiceRaiseErrorAlt ? " (84)" : "");
        break;
    case tav::ServiceResolveName: {
        text = "resolve " + Int(p0) + " " + Int(p1);
        auto found = host.resolves.find({static_cast<int32_t>(p0), static_cast<int32_t>(p1)});
        answer = found == host.resolves.end() ? 0 : found->second;
        break;
    }
    case tav::ServiceFindName: {
        // At most 1000 bytes are read, so a name without a terminator cannot run on without end.
        const std::string name(At<const char>(p0), strnlen(At<const char>(p0), 1000));
        text = "find " + Summary(name);
        auto found = host.names.find(name);
        answer = static_cast<uint32_t>(found == host.names.end() ? -1 : found->second);
        break;
    }
    case tav::ServiceGetSystemWindow: {
        text = "system window " + Int(p0);
        const WindowPlan* w = window(p0);
        answer = w != nullptr ? w->systemHandle : 0;
        break;
    }
    case tav::ServiceLookupWindow: {
        std::string title = p0 == 0 ? "null"
                                    : Summary(std::string(At<const char>(p0), strnlen(At<const char>(p0), 1000)));
        text = "lookup " + title + " " + Int(p1);
        // Without a title, only p1 of 1 finds something, the main window. With one, the whole
        // title must match, and of several equal titles the first in the plan wins.
        if (p0 == 0) {
            answer = p1 == 1 ? host.mainWindow : 0;
        } else {
            answer = 0;
            for (const WindowPlan& w : host.windows)
                if (w.title == At<const char>(p0)) {
                    answer = w.number;
                    break;
                }
        }
        break;
    }
    default:
        text = "service " + std::to_string(c.code) + " " + Int(p0) + " " + Int(p1) + " " + Int(p2) + " " + Int(p3);
        break;
    }
    if (answer) {
        c.param0 = *answer;
        text += " = " + Int(*answer);
    }
    line("  " + text);
}

// Writes the value of a variable or field to valueAddress and returns 0, or returns a negated
// error and leaves that record untouched. A planned refusal comes before all other checks and uses
// up its turn in the count.
std::optional<uint32_t> ScriptedHost::load(uint32_t refAddress, uint32_t valueAddress) {
    if (refuses(plan_->host.load, loads_)) return static_cast<uint32_t>(plan_->host.load.answer);
    const auto* ref = At<const tav::HostRef>(refAddress);
    uint32_t id;
    std::memcpy(&id, ref->hostData, sizeof id);
    ValuePlan value;
    if (ref->type != 'R') return static_cast<uint32_t>(-NoVariable);
    // A where of 1 or more names a field, and its contents become the text; anything lower names a
    // variable.
    if (ref->where >= 1) {
        auto f = plan_->host.fields.find({ref->where, id});
        if (f == plan_->host.fields.end()) return static_cast<uint32_t>(-NoField);
        value.text = f->second.contents;
    } else {
        auto v = variables_.find(id);
        if (v == variables_.end()) return static_cast<uint32_t>(-NoVariable);
        value = v->second;
    }
    tav::HostValue out{};
    out.type = value.letter;
    switch (value.letter) {
    case 'C':
    case 'V':
        out.length = static_cast<uint32_t>(value.text.size());
        // The new block passes to the library. If it is not freed by the end of the call,
        // reportTables lists it with tag 2. With the handle table full there is no handle, and the
        // answer is -182.
        out.handle = newBlock(value.text, 0, LoadedTag);
        if (out.handle == 0) return static_cast<uint32_t>(-NoMemory);
        break;
    case 'I':
        out.width = 10;
        out.intValue = value.integer;
        break;
    case 'N':
        out.width = 10;
        out.length = value.length;
        out.realValue = value.real;
        break;
    case 'L': out.length = value.length; break;
    case 'Y': out.currencyValue = value.currency; break;
    default: break;
    }
    std::memcpy(At<void>(valueAddress), &out, sizeof out);
    return 0;
}

// Replaces a variable that exists already; fields are read-only and unknown ids are refused. The
// text is copied out, so the caller keeps its block.
std::optional<uint32_t> ScriptedHost::store(uint32_t refAddress, uint32_t valueAddress) {
    if (refuses(plan_->host.store, stores_)) return static_cast<uint32_t>(plan_->host.store.answer);
    const auto* ref = At<const tav::HostRef>(refAddress);
    uint32_t id;
    std::memcpy(&id, ref->hostData, sizeof id);
    if (ref->type != 'R') return static_cast<uint32_t>(-NoVariable);
    if (ref->where >= 1) return static_cast<uint32_t>(-ReadOnly);
    auto target = variables_.find(id);
    if (target == variables_.end()) return static_cast<uint32_t>(-NoVariable);
    tav::HostValue v;
    std::memcpy(&v, At<const void>(valueAddress), sizeof v);
    ValuePlan stored;
    // An H text is kept as a C, the form in which load hands it out again.
    stored.letter = v.type == 'H' ? 'C' : v.type;
    if (v.type == 'C' || v.type == 'V' || v.type == 'H') {
        // Returns before the assignment at the end, so a text that cannot be read leaves the
        // variable's old value in place.
        if (!readText(v, stored.text)) return static_cast<uint32_t>(-NoMemory);
    }
    stored.integer = v.intValue;
    stored.real = v.realValue;
    stored.length = v.length;
    stored.currency = v.currencyValue;
    target->second = stored;
    return 0;
}

std::optional<uint32_t> ScriptedHost::fieldOffset(uint32_t refAddress) {
    if (refuses(plan_->host.fieldOffset, offsets_)) return static_cast<uint32_t>(plan_->host.fieldOffset.answer);
    const auto* ref = At<const tav::HostRef>(refAddress);
    uint32_t id;
    std::memcpy(&id, ref->hostData, sizeof id);
    // The area is checked before the field: area 4 answers -1002, while an unknown field in area 2
    // answers -1003.
    if (ref->where < 1 || ref->where > 3) return static_cast<uint32_t>(-NoTable);
    auto f = plan_->host.fields.find({ref->where, id});
    if (f == plan_->host.fields.end()) return static_cast<uint32_t>(-NoField);
    return static_cast<uint32_t>(f->second.offsetAnswer);
}

// Unlike the offset service this one has no planned refusal and no error code: an unknown field
// has length 0.
std::optional<uint32_t> ScriptedHost::fieldLength(uint32_t refAddress) {
    const auto* ref = At<const tav::HostRef>(refAddress);
    uint32_t id;
    std::memcpy(&id, ref->hostData, sizeof id);
    auto f = plan_->host.fields.find({ref->where, id});
    return f == plan_->host.fields.end() ? 0 : static_cast<uint32_t>(f->second.lengthAnswer);
}

std::optional<uint32_t> ScriptedHost::readChannel(uint32_t channel, uint32_t buffer, uint32_t count) {
    auto stream = plan_->host.channels.find(static_cast<int>(channel) - 100);
    uint32_t n = 0;
    // The first use of a channel creates its position at 0. The reference stays good for the
    // update at the end.
    uint32_t& position = positions_[channel];
    if (stream != plan_->host.channels.end() && buffer != 0 && position < stream->second.size())
        n = std::min<uint32_t>(count, static_cast<uint32_t>(stream->second.size() - position));
    uint32_t answer = n;
    if (refuses(plan_->host.read, reads_)) {
        // A refused read is a wrong count. With n = 10, an answer of 3 reports and copies 7 bytes;
        // one of 12 gives 0 rather than a negative count; a negative one claims 11 while 10 are
        // copied. The position moves by what was copied, not by what was claimed.
        const int32_t fewer = plan_->host.read.answer;
        answer = fewer < 0 ? n + 1 : static_cast<uint32_t>(std::max<int64_t>(0, int64_t{n} - fewer));
        n = std::min(n, answer);
    }
    if (n > 0) std::memcpy(At<void>(buffer), stream->second.data() + position, n);
    position += n;
    return answer;
}

// --- the scratch folder ----------------------------------------------------------------

void ScriptedHost::resetScratch(const CallPlan& plan) {
    // Everything in the process's current folder is removed below, so the process must already
    // stand in the scratch folder. Errors are ignored; what could not be reset shows up later in
    // reportScratch.
    std::error_code ignored;
    // A command may have made a folder or file read-only: give them back to the owner first.
    for (auto it = fs::recursive_directory_iterator(".", ignored); it != fs::recursive_directory_iterator();
         it.increment(ignored))
        fs::permissions(it->path(),
                        it->is_directory() ? fs::perms::owner_all : fs::perms::owner_read | fs::perms::owner_write,
                        fs::perm_options::add, ignored);
    for (const auto& entry : fs::directory_iterator(".", ignored)) fs::remove_all(entry.path(), ignored);
    fs::create_directory("sub", ignored);
    for (const ScratchFile& f : ScratchFiles(plan)) {
        // The temporary stream closes at the end of this statement, before the mode is set. The
        // other way round, a read-only mode could block the writing.
        std::ofstream(f.name, std::ios::binary) << f.contents;
        ::chmod(f.name.c_str(), f.mode);
    }
}

void ScriptedHost::reportScratch() {
    std::vector<std::string> entries;
    std::error_code ignored;
    for (auto it = fs::recursive_directory_iterator(".", ignored); it != fs::recursive_directory_iterator();
         it.increment(ignored)) {
        struct stat st {};
        // lstat describes a symbolic link itself and does not follow it. The mode is printed in
        // decimal, so 0644 appears as 420.
        if (::lstat(it->path().c_str(), &st) != 0) continue;
        std::string entry = it->path().lexically_relative(".").string() + " " + std::to_string(st.st_mode & 07777);
        if (S_ISREG(st.st_mode)) {
            std::ifstream in(it->path(), std::ios::binary);
            std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            entry += " " + Summary(bytes);
        } else if (S_ISDIR(st.st_mode)) {
            entry += " folder";
        }
        entries.push_back(entry);
    }
    // Directory order is unspecified, so the entries are sorted to give the same files the same
    // lines.
    std::sort(entries.begin(), entries.end());
    for (const std::string& e : entries) line("  file " + e);
}

}  // namespace release
