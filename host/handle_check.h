// What the host finds after a command: blocks the library left in the handle table,
// argument blocks it left locked, and other breaches of the block protocol.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tavhost {

struct LeftBlock {
    uint32_t slot = 0;
    uint16_t tag = 0;
    uint32_t size = 0;  // data bytes
};

struct LockedArgument {
    uint32_t argument = 0;  // counted from 1
    uint32_t slot = 0;
    uint32_t lockCount = 0;
};

struct HandleReport {
    std::string command;
    std::vector<LeftBlock> left;
    std::vector<LockedArgument> locked;
    std::vector<std::string> notes;

    bool clean() const { return left.empty() && locked.empty() && notes.empty(); }
    // One line per finding, e.g. "CTRIM: slot 3 left behind (tag 16, 5 bytes)".
    std::vector<std::string> lines() const;
};

}  // namespace tavhost
