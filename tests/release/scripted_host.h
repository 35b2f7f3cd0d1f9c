// A host written for the comparison: it attaches to one library, makes the calls of a
// plan through DispatchAPI, answers every service as the plan says, and writes what the
// library did, a line at a time: each service it asked for with the answer it got, what
// it left in the handle table, the argument blocks and records it changed, and the files
// of the scratch folder. Two libraries that behave alike write the same lines.
#pragma once

#include <cstdint>
#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "bridge/abi.h"
#include "call_plan.h"

namespace release {

class ScriptedHost {
public:
    ScriptedHost(DispatchFunction dispatch, std::FILE* out);
    ScriptedHost(const ScriptedHost&) = delete;
    ScriptedHost& operator=(const ScriptedHost&) = delete;

    // Request 0, and the command table the library answers, row by row.
    void attach();
    // One call, its lines ending before the next call's header.
    void run(const CallPlan& plan);

private:
    static void TAV_FASTCALL Serve(tav::ServiceCall* call);
    void serve(tav::ServiceCall& call);

    uint32_t request(int32_t code, uint32_t param0 = 0, uint32_t param1 = 0);
    void line(const std::string& text);
    void resetTables();
    void runCommand(const CallPlan& plan);
    void runRequests(const CallPlan& plan);
    void reportTables(const std::vector<tav::MemHandle>& argumentBlocks);
    void resetScratch(const CallPlan& plan);
    void reportScratch();

    // Blocks of the host's, through requests 2, 4 and 6.
    tav::MemHandle newBlock(const std::string& bytes, uint32_t extra, uint16_t tag);
    bool readText(const tav::HostValue& value, std::string& out);
    std::string blockState(tav::MemHandle h);

    // Services.
    std::string describeRef(uint32_t address);
    std::string describeValue(uint32_t address);
    std::optional<uint32_t> load(uint32_t refAddress, uint32_t valueAddress);
    std::optional<uint32_t> store(uint32_t refAddress, uint32_t valueAddress);
    std::optional<uint32_t> fieldOffset(uint32_t refAddress);
    std::optional<uint32_t> fieldLength(uint32_t refAddress);
    std::optional<uint32_t> readChannel(uint32_t channel, uint32_t buffer, uint32_t count);
    const WindowPlan* window(uint32_t number) const;
    bool refuses(const Refusal& r, uint32_t& counter);

    static ScriptedHost* current_;

    DispatchFunction dispatch_;
    std::FILE* out_;
    std::vector<uint32_t> handleStorage_;
    std::vector<uint32_t> slotStorage_;
    const tav::CommandTable* table_ = nullptr;

    // The call in progress.
    const CallPlan* plan_ = nullptr;
    std::map<uint32_t, ValuePlan> variables_;
    std::map<uint32_t, uint32_t> positions_;  // by channel
    uint32_t loads_ = 0, stores_ = 0, offsets_ = 0, reads_ = 0;
};

}  // namespace release
