// The host side of the protocol with the library: the handle and slot tables, the
// attach, command calls with their argument records, and every service the library
// asks for (results, errors, variables, table fields through channels, windows and
// names). Used in-process by the unit tests and by the tavhost shell.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "bridge/abi.h"
#include "handle_check.h"
#include "names.h"
#include "trace.h"
#include "values.h"
#include "variables.h"
#include "window_list.h"
#include "work_areas.h"

namespace tavhost {

// An argument passed by reference: a memory variable (made with no value if it does
// not exist yet), or a field of the table with this alias.
struct VariableArg {
    std::string name;
};
struct FieldArg {
    std::string alias;
    std::string field;
};
using Argument = std::variant<Value, VariableArg, FieldArg>;

struct CallResult {
    Value value;        // type 0: the command returned nothing
    int32_t error = 0;  // the host error the command raised, 0 if none

    bool failed() const { return error != 0; }
};

// A call the host cannot make as asked: no such command, alias or field.
struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The next service answers that tests and scripts can force; each is used once.
struct Faults {
    std::optional<int32_t> load;         // service 30 answers this
    std::optional<int32_t> store;        // service 29 answers this
    std::optional<int32_t> fieldOffset;  // service 25 answers this
    bool shortRead = false;              // service 33 reads one byte less
    bool tableFull = false;              // no free handle slot during the next command

    // The answer a forced fault gives, once; empty when none is set.
    static std::optional<uint32_t> Take(std::optional<int32_t>& fault) {
        if (!fault) return std::nullopt;
        const auto answer = static_cast<uint32_t>(*fault);
        fault.reset();
        return answer;
    }
};

// The errors the host answers on its own account (negated in service answers).
enum HostOwnError : int32_t {
    HostErrorNoMemory = tav::ErrorNoMemory,
    HostErrorNoVariable = 1001,  // the reference names no variable
    HostErrorNoTable = 1002,     // no table is open in the work area
    HostErrorNoField = 1003,     // the table has no such field
    HostErrorReadOnly = 1004,    // tables are read-only: a field cannot be written
    HostErrorBadValue = 1005,    // a value the host cannot keep
};

// Tags of the blocks the host asks for, so that a left-behind block tells its origin.
constexpr uint16_t ArgumentTag = 1;
constexpr uint16_t LoadedTag = 2;

class RepeatedCall;

class Runtime {
public:
    static constexpr uint16_t DefaultHandleCapacity = 256;
    static constexpr uint16_t DefaultSlotCapacity = 64;

    // Attaches to the library (request 0). One runtime serves the library at a time, the
    // last one made: its attach replaced the tables the library keeps.
    explicit Runtime(DispatchFunction dispatch, uint16_t handleCapacity = DefaultHandleCapacity,
                     uint16_t slotCapacity = DefaultSlotCapacity);
    ~Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    const tav::CommandTable* commandTable() const { return commands_; }
    uint32_t attachAnswer() const { return attachAnswer_; }
    // The row of a command, looked up case-insensitively; nullptr if none.
    const tav::CommandInfo* command(std::string_view name) const;
    // More commands, looked up after the library's (tests bring their own this way).
    void addCommands(const tav::CommandTable& table) { extraCommands_.push_back(&table); }

    // Runs a command; throws UsageError for an unknown command, alias or field.
    CallResult call(std::string_view name, const std::vector<Argument>& args = {});
    CallResult call(const tav::CommandInfo& row, const std::vector<Argument>& args = {});

    Variables& variables() { return variables_; }
    WorkAreas& workAreas() { return workAreas_; }
    WindowList& windows() { return windows_; }
    Faults& faults() { return faults_; }
    // The contents of a field in the current record; throws UsageError.
    Value fieldValue(std::string_view alias, std::string_view field) const;

    const std::vector<TraceEntry>& trace() const { return trace_; }
    void clearTrace() { trace_.clear(); }

    // The check made after the last command, and those with findings not yet taken.
    const HandleReport& lastHandleReport() const { return lastReport_; }
    std::vector<HandleReport> takeHandleProblems();

    // Blocks, through the library's requests 2, 4 and 6.
    tav::MemHandle allocBlock(uint32_t bytes, uint16_t tag);
    void freeBlock(tav::MemHandle handle);
    uint8_t* blockData(tav::MemHandle handle);

    tav::HandleTable& handleTable();
    tav::SlotTable& slotTable();

private:
    friend class RepeatedCall;

    // What the services learn during one command call.
    struct CallState {
        Value result;
        int32_t error = 0;
        std::vector<std::string> notes;
    };
    struct PendingArgument;

    static void TAV_FASTCALL ServiceEntry(tav::ServiceCall* call);
    uint32_t request(tav::Request code, uint32_t param0 = 0, uint32_t param1 = 0);

    // Command calls (runtime.cpp).
    PendingArgument resolve(const Argument& arg);
    bool fillRecord(tav::ArgRecord& record, const PendingArgument& arg, std::vector<tav::MemHandle>& blocks);
    // The record of a value; text in a new block with `tag`. False when no block could be had.
    bool toRecord(const Value& value, uint16_t tag, tav::HostValue& out);
    std::vector<uint32_t> fillTable();
    void emptyTable(const std::vector<uint32_t>& markers);
    HandleReport checkHandles(const tav::CommandInfo& row,
                              const std::vector<std::pair<uint32_t, tav::MemHandle>>& args);

    // Services (services*.cpp). An empty optional: the service answers nothing.
    void serve(tav::ServiceCall& call);
    std::string describeArguments(const tav::ServiceCall& call);
    std::optional<uint32_t> returnValue(uint32_t valueAddress);
    void raiseError(int32_t number);
    std::optional<uint32_t> loadReference(uint32_t refAddress, uint32_t valueAddress);
    std::optional<uint32_t> storeReference(uint32_t refAddress, uint32_t valueAddress);
    std::optional<uint32_t> fieldOffset(uint32_t refAddress);
    std::optional<uint32_t> fieldLength(uint32_t refAddress);
    std::optional<uint32_t> readChannel(uint32_t channel, uint32_t buffer, uint32_t count);
    std::optional<uint32_t> seekChannel(uint32_t channel, uint32_t position, uint32_t origin);
    std::optional<uint32_t> windowTitle(uint32_t number, uint32_t buffer);
    std::optional<uint32_t> windowCursor(uint32_t pair, uint32_t number);
    std::optional<uint32_t> mousePosition(uint32_t pair);
    std::optional<uint32_t> lookupWindow(uint32_t title, uint32_t flag);
    std::optional<uint32_t> findName(uint32_t nameAddress);
    std::optional<uint32_t> resolveName(int32_t index, int32_t where, uint32_t area);
    // The bytes in a new block with `tag`: an argument's, or a load's, which the library
    // then owns. 0 if none could be had.
    tav::MemHandle copyToBlock(std::string_view bytes, uint16_t tag);
    // The text of a C, V or H record through request 6; false when its block is missing or
    // shorter than its length.
    bool readText(const tav::HostValue& value, std::string& out);
    std::string describeRef(uint32_t refAddress) const;
    std::string describeValue(uint32_t valueAddress);

    static Runtime* current_;

    DispatchFunction dispatch_;
    std::vector<uint32_t> handleStorage_;
    std::vector<uint32_t> slotStorage_;
    const tav::CommandTable* commands_ = nullptr;
    std::vector<const tav::CommandTable*> extraCommands_;
    uint32_t attachAnswer_ = 0;

    Variables variables_;
    WorkAreas workAreas_;
    WindowList windows_;
    NameTable names_;
    Faults faults_;
    std::vector<TraceEntry> trace_;
    HandleReport lastReport_;
    std::vector<HandleReport> problems_;
    CallState* active_ = nullptr;
    bool tracing_ = true;  // off while a repeated call runs
};

// One command call built once and made many times, as a host's loop makes one statement.
// For measuring the commands as a host calls them. The argument records (their text in
// blocks allocated through request 2) are built when it is made and freed when it goes.
// Each run is request 1 and the services the command asks for, without the trace or the
// handle check; the result's text lands in storage kept from run to run.
class RepeatedCall {
public:
    // Throws UsageError for an unknown command, alias or field, or when no block can be had.
    RepeatedCall(Runtime& runtime, std::string_view name, const std::vector<Argument>& args);
    ~RepeatedCall();
    RepeatedCall(const RepeatedCall&) = delete;
    RepeatedCall& operator=(const RepeatedCall&) = delete;

    const CallResult& run();
    // True when the handle table holds the argument blocks and nothing else.
    bool tableClean();

private:
    Runtime& runtime_;
    std::vector<uint64_t> pristine_;  // the HostCall as built; each run starts from a copy
    std::vector<uint64_t> words_;
    std::vector<tav::MemHandle> blocks_;
    Runtime::CallState state_;
    CallResult result_;
};

}  // namespace tavhost
