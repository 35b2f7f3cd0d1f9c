// The service conversation: one entry per service call the library made, with its
// arguments as the host read them, so that tests can follow what a command asked.
#pragma once

#include <cstdint>
#include <string>

namespace tavhost {

struct TraceEntry {
    int32_t code = 0;
    uint32_t params[4] = {};
    bool answered = false;  // false for services that answer nothing
    uint32_t answer = 0;
    bool raised = false;    // 83 and 84: the library unwinds
    std::string arguments;  // the arguments decoded, e.g. (var X, &)

    int32_t signedAnswer() const { return static_cast<int32_t>(answer); }
    // "42 GetWindowEdge(1, 0, 0) -> 100"
    std::string describe() const;
};

// The name of a service code, "?" for one the host does not serve.
const char* ServiceName(int32_t code);

}  // namespace tavhost
