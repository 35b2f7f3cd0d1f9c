// The script shell: runs statements against a runtime, one line at a time, printing
// values to `out` and problems to `err`.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string_view>

#include "parser.h"
#include "runtime.h"

namespace tavhost {

class Shell {
public:
    Shell(Runtime& runtime, std::ostream& out, std::ostream& err, bool checkHandles = false);

    void runLine(int number, std::string_view line);
    void run(std::istream& in);
    // 0 when every line ran cleanly (and, when checked, left the handle table clean).
    int exitStatus() const { return scriptFailed_ || handlesFailed_ ? 1 : 0; }

private:
    struct Evaluated {
        Value value;
        int32_t error = 0;
    };
    Evaluated evaluate(const Expr& e);
    Evaluated callCommand(const Expr& e);
    void execute(const Statement& s);
    uint32_t windowTitled(const std::string& title);
    void printResult(const Evaluated& result);
    void listWindows();
    void flushTrace();
    void reportHandles();

    Runtime& runtime_;
    std::ostream& out_;
    std::ostream& err_;
    bool checkHandles_;
    bool tracing_ = false;
    bool scriptFailed_ = false;
    bool handlesFailed_ = false;
};

}  // namespace tavhost
