// One command call through the reference host, checked for what every command must leave
// behind: the host's handle table as it found it (no block of its own, no loaded copy, no
// argument still locked).
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "host/runtime.h"

namespace tavtest {

inline tavhost::CallResult CallChecked(tavhost::Runtime& rt, std::string_view command,
                                       const std::vector<tavhost::Argument>& args) {
    tavhost::CallResult r = rt.call(command, args);
    std::string findings;
    for (const std::string& line : rt.lastHandleReport().lines()) findings += "\n  " + line;
    EXPECT_TRUE(rt.lastHandleReport().clean()) << command << " left the handle table unbalanced:" << findings;
    return r;
}

}  // namespace tavtest
