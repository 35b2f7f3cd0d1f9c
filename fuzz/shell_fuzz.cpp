// Runs the fuzzer's bytes as a tavhost script, a line at a time: the parser, the values
// and the commands it reaches must neither crash nor leave a block behind. Lines that
// would touch files or printers, or wait, are passed over: their names and times would come
// from the fuzzer.
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <string_view>

#include "host/runtime.h"
#include "host/shell.h"

namespace {

bool Harmless(std::string_view line) {
    std::string upper(line);
    std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char c) { return std::toupper(c); });
    for (const char* word : {"PRINTFILE", "ADDFILEA2B", "SETFILE", "SLEEP", "USE", "TAVRIN", "OPENDC"})
        if (upper.find(word) != std::string::npos) return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static tavhost::Runtime* host = [] {
        auto* runtime = new tavhost::Runtime(&DispatchAPI);
        runtime->workAreas().openText(1, "name,value\nalpha,1\nbeta,2\n", "t");
        return runtime;
    }();
    std::ostringstream out, err;
    tavhost::Shell shell(*host, out, err, true);
    std::string_view script(reinterpret_cast<const char*>(data), size);
    int number = 0;
    while (!script.empty() && number < 64) {
        size_t end = script.find('\n');
        std::string_view line = script.substr(0, end);
        script = end == std::string_view::npos ? std::string_view() : script.substr(end + 1);
        ++number;
        if (Harmless(line)) shell.runLine(number, line);
    }
    host->clearTrace();
    for (const tavhost::HandleReport& report : host->takeHandleProblems()) {
        for (const std::string& line : report.lines()) std::fprintf(stderr, "%s\n", line.c_str());
        std::abort();
    }
    return 0;
}
