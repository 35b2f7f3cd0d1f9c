// Runs the library's commands on arguments made from the fuzzer's bytes, through the
// reference host, and stops at the first crash, sanitizer report or block left behind.
// Commands that touch files or printers by name are left out: their names would come
// from the fuzzer.
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "host/runtime.h"

namespace {

const char* const Commands[] = {
    "MYTEST",     "IFODDCHAR",  "TOKENCOUNT", "ITHCHAR",    "ATDELIM",    "ATWORD",     "ATDIGIT",
    "ATNONDIGIT", "ATNONALNUM", "ATCW",       "EQC",        "CTRIM",      "TO1LINE",    "ADDS2TOS1",
    "I2PROPERTY", "BEFOREATC",  "AFTERATC",   "TOPTITLE",   "MOUSEPOSVH", "GETCURSVHP", "GETWHANDLE",
    "HWTOP",      "HWBOTTOM",   "HWLEFT",     "HWRIGHT",    "HROWSCOLSP", "HSELECTWIN", "HSENDBHIND",
    "HSHOWWIN",   "HHIDEWIN",   "VARORFIELD", "SHOWCURSOR", "HIDECURSOR", "SETCURSOR",  "ENCRYPT",
    "DECRYPT",
};
constexpr size_t CommandCount = sizeof Commands / sizeof Commands[0];

class Reader {
public:
    Reader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    uint8_t byte() { return pos_ < size_ ? data_[pos_++] : 0; }
    uint32_t word() {
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i) v = v << 8 | byte();
        return v;
    }
    std::string text() {
        size_t n = byte();
        if (n > size_ - pos_) n = size_ - pos_;
        std::string s(reinterpret_cast<const char*>(data_ + pos_), n);
        pos_ += n;
        return s;
    }

private:
    const uint8_t* data_;
    size_t size_;
    size_t pos_ = 0;
};

tavhost::Value MakeValue(Reader& in) {
    switch (in.byte() % 6) {
    case 0: return tavhost::Value::Text(in.text());
    case 1: return tavhost::Value::Text(in.text(), 'V');
    case 2: return tavhost::Value::Integer(static_cast<int32_t>(in.word()));
    case 3: return tavhost::Value::Number(static_cast<int32_t>(in.word()) / 16.0, 2);
    case 4: return tavhost::Value::Logical(in.byte() & 1);
    default: return tavhost::Value::None();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static tavhost::Runtime* host = [] {
        auto* runtime = new tavhost::Runtime(&DispatchAPI);
        runtime->windows().create("Command", tavhost::Edges{0, 0, 10, 40}, tavhost::Colour{});
        runtime->windows().create("Editor", tavhost::Edges{2, 3, 20, 60}, tavhost::Colour{});
        return runtime;
    }();
    host->clearTrace();
    Reader in(data, size);
    const char* name = Commands[in.byte() % CommandCount];

    std::string csv = "a,b\n" + in.text() + "," + in.text() + "\n";
    for (char& ch : csv)
        if (ch == '\0') ch = ' ';
    host->workAreas().openText(1, csv, "t");
    host->variables().assign("v", MakeValue(in));
    host->variables().assign("w", MakeValue(in));

    std::vector<tavhost::Argument> args;
    for (int n = in.byte() % 6; n > 0; --n) {
        switch (in.byte() % 5) {
        case 0: args.emplace_back(tavhost::VariableArg{"v"}); break;
        case 1: args.emplace_back(tavhost::VariableArg{"w"}); break;
        case 2: args.emplace_back(tavhost::FieldArg{"t", in.byte() & 1 ? "a" : "b"}); break;
        default: args.emplace_back(MakeValue(in)); break;
        }
    }
    try {
        host->call(name, args);
    } catch (const tavhost::UsageError&) {
        return 0;
    }
    const tavhost::HandleReport& report = host->lastHandleReport();
    if (!report.clean()) {
        for (const std::string& line : report.lines()) std::fprintf(stderr, "%s\n", line.c_str());
        std::abort();
    }
    return 0;
}
