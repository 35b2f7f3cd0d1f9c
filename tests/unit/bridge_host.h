// A thin host for the bridge's own tests: raw tables, a scripted service callback and a
// HostCall buffer, with nothing of the reference host's conveniences in between.
#pragma once

#include <cstring>
#include <functional>
#include <vector>

#include "bridge/abi.h"
#include "bridge/handles.h"

namespace tavtest {

class BridgeHost {
public:
    explicit BridgeHost(uint16_t handleCapacity = 8, uint16_t slotCapacity = 8)
        : handleMemory_(tav::HandleTableSize(handleCapacity)), slotMemory_(tav::SlotTableSize(slotCapacity)) {
        handles()->hint = 1;
        handles()->capacity = handleCapacity;
        slots()->hint = 1;
        slots()->used = 0;
        slots()->capacity = slotCapacity;
        current_ = this;
    }
    ~BridgeHost() {
        for (uint32_t i = 1; i < handles()->capacity; ++i)
            if (handles()->block(i) != 0) request(tav::RequestFreeBlock, i);
        if (current_ == this) current_ = nullptr;
    }

    tav::HandleTable* handles() { return reinterpret_cast<tav::HandleTable*>(handleMemory_.data()); }
    tav::SlotTable* slots() { return reinterpret_cast<tav::SlotTable*>(slotMemory_.data()); }
    tav::HostCall* call() { return reinterpret_cast<tav::HostCall*>(callMemory_); }
    tav::ArgBlock* args() { return &call()->argBlock; }

    void attach() {
        request(tav::RequestAttach, tav::Address(handles()), tav::Address(slots()),
                reinterpret_cast<void*>(&BridgeHost::Callback));
    }

    // Sends one request; returns what it wrote into param0.
    uint32_t request(int32_t code, uint32_t p0 = 0, uint32_t p1 = 0, void* target = nullptr) {
        call()->request = code;
        call()->param0 = p0;
        call()->param1 = p1;
        call()->target = target;
        DispatchAPI(call());
        return call()->param0;
    }

    // Every service call the library made, as the host saw it on entry.
    std::vector<tav::ServiceCall> services;
    // Answers a service; may change param0 (the answer) or code (83/84 to raise).
    std::function<void(tav::ServiceCall&)> onService;

private:
    static void TAV_FASTCALL Callback(tav::ServiceCall* c) {
        current_->services.push_back(*c);
        if (current_->onService) current_->onService(*c);
    }

    static inline BridgeHost* current_ = nullptr;
    std::vector<uint8_t> handleMemory_;
    std::vector<uint8_t> slotMemory_;
    alignas(8) uint8_t callMemory_[tav::ArgBlockSize(8) + 36] = {};
};

}  // namespace tavtest
