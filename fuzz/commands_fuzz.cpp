// Runs the library's commands on arguments made from the fuzzer's bytes, through the
// reference host, and stops at the first crash, sanitizer report or block left behind.
// The commands are those of the table the host receives at attach, so a new command is
// fuzzed as soon as it is in the table, less those left out below.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "host/runtime.h"

namespace {

// Commands that touch files or printers by name (their names would come from the fuzzer),
// or that would close the two windows every input starts from.
constexpr std::string_view LeftOut[] = {
    "TAVRIN", "PRINTFILE", "OPENDC", "CLOSEDC", "ADDFILEA2B", "SETFILE_R", "SETFILE_RW", "HCLOSEWIN",
};

std::vector<const tav::CommandInfo*> FuzzedCommands(const tav::CommandTable* table) {
    std::vector<const tav::CommandInfo*> rows;
    for (; table != nullptr; table = table->next) {
        for (int i = 0; i < table->count; ++i) {
            const tav::CommandInfo& row = table->rows[i];
            bool skip = false;
            for (std::string_view name : LeftOut) skip = skip || name == row.name;
            if (!skip) rows.push_back(&row);
        }
    }
    if (rows.empty()) {
        std::fprintf(stderr, "commands_fuzz: the library's table has no command to fuzz\n");
        std::abort();
    }
    return rows;
}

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
    static const std::vector<const tav::CommandInfo*> commands = FuzzedCommands(host->commandTable());
    host->clearTrace();
    Reader in(data, size);
    const tav::CommandInfo& command = *commands[in.byte() % commands.size()];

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
        host->call(command, args);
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
