// A runtime attached to the library in-process, with one extra command, PROBE, whose
// body each test supplies: it talks to the host through the library's own service
// calls, so the host's side of every service can be checked as the library sees it.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "bridge/handles.h"
#include "bridge/services.h"
#include "host/runtime.h"

namespace hosttest {

inline std::function<void(tav::ArgBlock*)>& ProbeBody() {
    static std::function<void(tav::ArgBlock*)> body;
    return body;
}

inline void TAV_FASTCALL Probe(tav::ArgBlock* args) { ProbeBody()(args); }

inline const tav::CommandInfo ProbeRows[] = {{"PROBE", Probe, 3, ".?,.?,.?"}};
inline const tav::CommandTable ProbeTable = {nullptr, 1, ProbeRows};

class HostRuntime : public ::testing::Test {
protected:
    HostRuntime() { rt.addCommands(ProbeTable); }
    ~HostRuntime() override { ProbeBody() = nullptr; }

    tavhost::CallResult probe(std::function<void(tav::ArgBlock*)> body, std::vector<tavhost::Argument> args = {}) {
        ProbeBody() = std::move(body);
        return rt.call("probe", args);
    }

    // The services the probe asked for, by code.
    std::vector<int32_t> serviceCodes() const {
        std::vector<int32_t> codes;
        for (const auto& e : rt.trace()) codes.push_back(e.code);
        return codes;
    }

    tavhost::Runtime rt{&DispatchAPI};
};

// A C value of `bytes` in a new block of the command's own, which `block` then holds.
inline tav::HostValue OwnText(tav::OwnedHandle& block, std::string_view bytes) {
    block.reset(tav::AllocHandle(static_cast<uint32_t>(bytes.size())));
    {
        tav::LockedHandle data(block.get());
        std::memcpy(data.data(), bytes.data(), bytes.size());
    }
    tav::HostValue v = tav::ZeroValue();
    v.type = 'C';
    v.length = static_cast<uint32_t>(bytes.size());
    v.handle = block.get();
    return v;
}

// A block's bytes as the library sees them.
inline std::string BlockText(tav::MemHandle h, uint32_t length) {
    tav::LockedHandle block(h);
    return std::string(block.chars(), length);
}

}  // namespace hosttest
