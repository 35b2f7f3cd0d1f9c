// Records that the reference host never builds but a host may hand over: a record of
// another type whose integer word is not zero, a text whose block holds more than its
// length, and records filled beyond the count. A command that tests the type letter treats
// such a record as its entry says for that type, never as the number in its word; a
// command that reads its options as they are takes the word whatever the type; a file or
// printer name is taken at its length; an optional argument counts only when the count
// says it was passed, and a required one is read whatever the count says.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "bridge/abi.h"
#include "bridge/handles.h"
#include "checked_call.h"
#include "handle_probe.h"
#include "host/runtime.h"
#include "native_files.h"
#include "platform/win32.h"

using namespace tavhost;
using namespace filetest;

namespace {

// What the next command call finds in one of its records, as such a host leaves it.
struct Plant {
    int argument = 0;                // counted from 1
    std::optional<int32_t> word;     // the record's integer word
    std::optional<uint32_t> length;  // a text's length, short of its block
};

std::vector<Plant> planting;
// The count the next command call finds, when it says fewer arguments than were filled in.
std::optional<int16_t> countSaid;
// For each planted text: its block's bytes up to the first NUL once the command is done.
std::vector<std::string> leftInBlocks;

// The reference host's values leave those words 0 and make a block of a text's length: the
// host's calls pass through here, and the plants go into the command's records on the way.
uint32_t TAV_FASTCALL PlantingDispatch(tav::HostCall* call) {
    std::vector<tav::ArgRecord*> texts;
    if (call->request == tav::RequestCallHandler) {
        // Only the command itself: a request it makes in turn is left as it is.
        for (const Plant& p : planting) {
            tav::ArgRecord& record = call->argBlock.arg(p.argument);
            if (p.word) record.value.intValue = *p.word;
            if (p.length) {
                record.value.length = *p.length;
                texts.push_back(&record);
            }
        }
        planting.clear();
        if (countSaid) call->argBlock.count = *countSaid;
        countSaid.reset();
    }
    const uint32_t answer = DispatchAPI(call);
    for (const tav::ArgRecord* record : texts) {
        const char* data = reinterpret_cast<const char*>(tav::HandlePointer(record->value.handle));
        const uint32_t size = tavtest::HandleSize(record->value.handle);
        leftInBlocks.push_back(data == nullptr ? "" : std::string(data, strnlen(data, size)));
    }
    return answer;
}

constexpr uint32_t Editor = 2;
constexpr uint32_t Command = 3;

// The windows of windows_test, the last one current; a variable, a table in work area 2,
// three files in the current folder (r.txt read-only), the spooler's printer "Office", and a
// test printer as the default one.
struct Host {
    Host() {
        WindowList& w = rt.windows();
        w.find(WindowList::MainWindow)->edges = Edges{10, 20, 490, 660};
        EXPECT_EQ(w.create("Editor", Edges{100, 50, 300, 450}, Colour{}), Editor);
        EXPECT_EQ(w.create("Command", Edges{320, 50, 420, 450}, Colour{}), Command);
        w.setCursor(Editor, 4, 12);
        w.setCursor(Command, 7, 30);
        rt.variables().assign("log", Value::Text("first"));
        EXPECT_EQ(rt.workAreas().openText(2, "name,age\nann,3\n", "people"), "");
        WriteFile(folder.file("a.txt"), "abc");
        WriteFile(folder.file("b.txt"), "xyz");
        WriteFile(folder.file("r.txt"), "");
        chmod(folder.file("r.txt").c_str(), 0444);
        NativeAddPrinter("Office", folder.path());
        NativeInstallPrinter(&printer);
        SetCursor(LoadCursorA(nullptr, IDC_ARROW));
        leftInBlocks.clear();
    }
    ~Host() {
        CallChecked("CLOSEDC", {});
        NativeInstallPrinter(nullptr);
        NativeRemovePrinters();
        SetCursor(LoadCursorA(nullptr, IDC_ARROW));
    }

    CallResult CallChecked(const char* command, const std::vector<Argument>& args) {
        return tavtest::CallChecked(rt, command, args);
    }
    bool writable(const char* name) const {
        struct stat st;
        return stat(folder.file(name).c_str(), &st) == 0 && (st.st_mode & S_IWUSR) != 0;
    }
    int32_t integer(const char* variable) { return rt.variables().value(variable)->integer; }

    ScratchFolder folder;
    InFolder here{folder.path()};
    NativePrinter printer;
    Runtime rt{&PlantingDispatch};
};

struct Row {
    const char* what;
    const char* command;
    std::vector<Argument> args;
    std::vector<Plant> plants;
    std::string result;  // as tavhost prints it
    std::function<void(Host&)> also = nullptr;
};

void Check(const std::vector<Row>& rows) {
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.command) + ": " + row.what);
        Host host;
        planting = row.plants;
        const CallResult r = host.CallChecked(row.command, row.args);
        EXPECT_EQ(r.failed() ? FormatError(r.error) : FormatValue(r.value), row.result);
        if (row.also) row.also(host);
        // A name is made a string on its own block, ended at its length.
        std::vector<std::string> names;
        for (const Plant& p : row.plants)
            if (p.length) names.push_back(std::get<Value>(row.args[p.argument - 1]).text.substr(0, *p.length));
        EXPECT_EQ(leftInBlocks, names);
    }
}

Plant Word(int argument, int32_t word) { return Plant{argument, word, std::nullopt}; }
Plant Length(int argument, uint32_t length) { return Plant{argument, std::nullopt, length}; }

Argument Int(int32_t n) { return Value::Integer(n); }
Argument Text(const char* s) { return Value::Text(s); }
Argument Number(double d) { return Value::Number(d, 2); }
Argument Logical(bool b) { return Value::Logical(b); }
Argument Ref(const char* name) { return VariableArg{name}; }

TEST(ArgumentWords, AWordInARecordOfAnotherTypeIsNoNumber) {
    // clang-format off
    Check({
        {"the window", "HWTOP", {Text("")}, {Word(1, 2)}, "310"},
        {"the title", "GETWHANDLE", {Number(0)}, {Word(1, 2)}, "3"},
        {"the window", "HROWSCOLSP", {Logical(true), Ref("h"), Ref("w")}, {Word(1, 2)}, "(none)",
         [](Host& h) {
             EXPECT_EQ(h.integer("h"), 100) << "the current window's height";
             EXPECT_EQ(h.integer("w"), 400);
         }},
        {"the window", "GETCURSVHP", {Number(0), Ref("v"), Ref("h")}, {Word(1, 2)}, "3",
         [](Host& h) {
             EXPECT_EQ(h.integer("v"), 7) << "the current window's cursor";
             EXPECT_EQ(h.integer("h"), 30);
         }},
        {"the shape", "SETCURSOR", {Logical(true)}, {Word(1, 1)}, "(none)",
         [](Host&) { EXPECT_EQ(GetCursor(), LoadCursorA(nullptr, IDC_ARROW)) << "not the wait cursor"; }},
        {"the dialog", "OPENDC", {Number(1)}, {Word(1, 1)}, "(none)",
         [](Host&) { EXPECT_STREQ(NativePrinterLog(), "PrintDlgA flags 0x500\n") << "the default printer, silently"; }},
        {"the window choice", "TAVRIN", {Number(1)}, {Word(1, 1)}, "3",
         [](Host& h) { EXPECT_EQ(h.rt.trace().size(), 1u) << "the whole screen: no window is asked for"; }},
        {"the copies", "TAVRIN", {Int(0), Int(0), Logical(true)}, {Word(3, 2)}, "1"},
        {"the area", "VARORFIELD", {Text("name"), Number(2)}, {Word(2, 2)}, "0"},
        {"the flags", "ATDELIM", {Text("a,b,c"), Text(""), Logical(true)}, {Word(3, 1)}, "2"},
        {"the start", "ATDELIM", {Text("a,b,c"), Text(""), Int(0), Number(3)}, {Word(4, 3)}, "2"},
        {"the flags", "ATWORD", {Text("  abc"), Number(1)}, {Word(2, 1)}, "3"},
        {"the occurrence", "ATCW", {Text("AB"), Text("ab ab ab"), Text("2")}, {Word(3, 2)}, "1"},
        {"the text mode", "PRINTFILE", {Text("Office"), Text("a.txt"), Number(1)}, {Word(3, 1)}, "-1"},
        {"the window", "HSELECTWIN", {Logical(true)}, {Word(1, 2)}, "(none)",
         [](Host& h) { EXPECT_EQ(h.rt.windows().current(), Command) << "no window was selected"; }},
    });
    // clang-format on
}

TEST(ArgumentWords, OptionsAreTheWordWhateverTheType) {
    // clang-format off
    Check({
        {"flags", "CTRIM", {Text("  ab  "), Number(0)}, {Word(2, 1)}, "\"AB\""},
        {"flags", "TOKENCOUNT", {Text("a b"), Logical(true)}, {Word(2, 1)}, "2"},
        {"options", "ATDIGIT", {Text("ab3c5"), Number(0)}, {Word(2, 1)}, "5"},
        {"options", "ATNONDIGIT", {Text("12 a"), Text("x")}, {Word(2, 4)}, "97"},
        {"options", "ATNONALNUM", {Text("a_b.c"), Logical(false)}, {Word(2, 1)}, "2"},
        {"mode", "EQC", {Text("Hello World"), Text("hello"), Number(0)}, {Word(3, 1)}, ".T."},
        {"options", "ATCW", {Text("ab"), Text("ab,ab;ab|ab"), Int(3), Logical(false)}, {Word(4, 1)}, "7"},
        {"position", "ITHCHAR", {Text("abc"), Number(0)}, {Word(2, 2)}, "\"b\""},
        {"code", "IFODDCHAR", {Number(0)}, {Word(1, '_')}, ".F."},
        {"flags", "BEFOREATC", {Text("="), Text("key = value"), Text("")}, {Word(3, 4)}, "\"KEY\""},
        {"options", "ADDS2TOS1", {Ref("log"), Text("second"), Number(0)}, {Word(3, 1)}, "(none)",
         [](Host& h) { EXPECT_EQ(h.rt.variables().value("log")->text, "first\r\nsecond"); }},
    });
    // clang-format on
}

TEST(ArgumentWords, ANameIsTakenAtItsLengthWhateverItsBlockHolds) {
    // clang-format off
    Check({
        {"the source", "ADDFILEA2B", {Text("a.txtQQQ"), Text("b.txt")}, {Length(1, 5)}, "0",
         [](Host& h) { EXPECT_EQ(ReadFile(h.folder.file("b.txt")), "xyzabc"); }},
        {"the target", "ADDFILEA2B", {Text("a.txt"), Text("b.txtQQQ")}, {Length(2, 5)}, "0",
         [](Host& h) { EXPECT_EQ(ReadFile(h.folder.file("b.txt")), "xyzabc"); }},
        {"the file", "SETFILE_R", {Text("a.txtQQQ")}, {Length(1, 5)}, "0",
         [](Host& h) { EXPECT_FALSE(h.writable("a.txt")); }},
        {"the file", "SETFILE_RW", {Text("r.txtQQQ")}, {Length(1, 5)}, "0",
         [](Host& h) { EXPECT_TRUE(h.writable("r.txt")); }},
        {"the printer and the file", "PRINTFILE", {Text("OfficeQQ"), Text("a.txtQQQ")}, {Length(1, 6), Length(2, 5)},
         "0",
         [](Host& h) { EXPECT_EQ(ReadFile(h.folder.file("Binary File.RAW")), "abc"); }},
        // The native machine takes no picture, so no file is written: the name the command
        // made of its block is all there is to see.
        {"the bitmap file", "TAVRIN", {Int(0), Int(0), Int(0), Number(0), Text("a.bmpQQQ")}, {Length(5, 5)}, "3"},
    });
    // clang-format on
}

// Every record is filled in, but the count says fewer were passed: the records beyond it
// are what a host may leave there from an earlier call.
struct CountRow {
    const char* what;
    const char* command;
    std::vector<Argument> args;
    int16_t passed;
    std::string result;                              // with the count `passed`
    std::string resultOfAll;                         // with the count of every record: the records beyond do matter
    std::function<void(Host&)> also = nullptr;       // after the call with the count `passed`
    std::function<void(Host&)> alsoOfAll = nullptr;  // after the call with every record counted
};

void CheckCount(const std::vector<CountRow>& rows) {
    for (const CountRow& row : rows) {
        SCOPED_TRACE(std::string(row.command) + ": " + row.what);
        {
            Host host;
            countSaid = row.passed;
            const CallResult r = host.CallChecked(row.command, row.args);
            EXPECT_EQ(r.failed() ? FormatError(r.error) : FormatValue(r.value), row.result);
            if (row.also) row.also(host);
        }
        Host host;
        const CallResult all = host.CallChecked(row.command, row.args);
        EXPECT_EQ(all.failed() ? FormatError(all.error) : FormatValue(all.value), row.resultOfAll)
            << "every record counted";
        if (row.alsoOfAll) row.alsoOfAll(host);
    }
}

bool WaitCursor() { return GetCursor() == LoadCursorA(nullptr, IDC_WAIT); }

TEST(ArgumentWords, AnOptionalArgumentCountsOnlyWhenTheCountSaysItWasPassed) {
    // clang-format off
    CheckCount({
        {"flags", "TOKENCOUNT", {Text("a b"), Int(1)}, 1, "1", "2"},
        {"the delimiter set", "ATDELIM", {Text("a,b;c"), Text(";")}, 1, "2", "4"},
        {"a variable as the set", "ATDELIM", {Text("a,b;c"), Ref("log")}, 1, "2", "0"},
        {"the flags", "ATDELIM", {Text("a b,c"), Text(""), Int(2)}, 2, "4", "2"},
        {"the start", "ATDELIM", {Text("a,b,c"), Text(""), Int(0), Int(3)}, 3, "2", "4"},
        {"the flags", "ATWORD", {Text("  abc"), Int(1)}, 1, "3", "5"},
        {"options", "ATDIGIT", {Text("ab3c5"), Int(1)}, 1, "3", "5"},
        {"options", "ATNONDIGIT", {Text("12 a"), Int(4)}, 1, "4", "97"},
        {"options", "ATNONALNUM", {Text("a_b.c"), Int(1)}, 1, "0", "2"},
        {"the occurrence", "ATCW", {Text("ab"), Text("ab ab ab"), Int(2)}, 2, "1", "4"},
        {"options", "ATCW", {Text("ab"), Text("ab,ab;ab|ab"), Int(3), Int(1)}, 3, "0", "7"},
        {"the mode", "EQC", {Text("Hello World"), Text("hello"), Int(1)}, 2, ".F.", ".T."},
        {"flags", "CTRIM", {Text("  ab  "), Int(1)}, 1, "\"ab\"", "\"AB\""},
        {"options", "ADDS2TOS1", {Ref("log"), Text("second"), Int(1)}, 2, "(none)", "(none)",
         [](Host& h) { EXPECT_EQ(h.rt.variables().value("log")->text, "firstsecond"); },
         [](Host& h) { EXPECT_EQ(h.rt.variables().value("log")->text, "first\r\nsecond"); }},
        {"flags", "BEFOREATC", {Text("="), Text("key = value"), Int(4)}, 2, "\"key\"", "\"KEY\""},
        {"flags", "AFTERATC", {Text("="), Text("key = value"), Int(4)}, 2, "\"value\"", "\"VALUE\""},
        {"the title", "GETWHANDLE", {Text("Editor")}, 0, "3", "2"},
        {"the window", "HWTOP", {Int(2)}, 0, "310", "90"},
        {"the title", "HWTOP", {Text("Editor")}, 0, "310", "90"},
        {"the window", "HWBOTTOM", {Int(2)}, 0, "410", "290"},
        {"the window", "HWLEFT", {Int(1)}, 0, "30", "0"},
        {"the window", "HWRIGHT", {Int(1)}, 0, "430", "640"},
        {"the second reference", "MOUSEPOSVH", {Ref("v"), Ref("h")}, 1, "error 9: missing references", "(none)"},
        {"the area", "VARORFIELD", {Text("log"), Int(99999)}, 1, "1", "0"},
        {"the shape", "SETCURSOR", {Int(1)}, 0, "(none)", "(none)", [](Host&) { EXPECT_FALSE(WaitCursor()); },
         [](Host&) { EXPECT_TRUE(WaitCursor()); }},
        {"the window choice", "TAVRIN", {Int(1)}, 0, "3", "2"},
        {"the title", "TAVRIN", {Int(2), Text("Editor")}, 1, "1", "2"},
        {"the copies", "TAVRIN", {Int(0), Int(0), Int(2000)}, 2, "3", "1"},
        {"the enlargement", "TAVRIN", {Int(0), Int(0), Int(1), Int(2)}, 3, "3", "1"},
        {"the file name", "TAVRIN", {Int(0), Int(0), Int(0), Number(0), Int(5)}, 4, "3", "1"},
        {"the text mode", "PRINTFILE", {Text("Office"), Text("a.txt"), Text("x")}, 2, "0", "-1"},
        {"the dialog", "OPENDC", {Int(1)}, 0, "(none)", "(none)",
         [](Host&) { EXPECT_STREQ(NativePrinterLog(), "PrintDlgA flags 0x500\n") << "the default printer, silently"; },
         [](Host&) { EXPECT_STRNE(NativePrinterLog(), "PrintDlgA flags 0x500\n") << "the dialog"; }},
        {"the variable", "OPENDC", {Int(0), Ref("log")}, 1, "(none)", "(none)",
         [](Host& h) { EXPECT_EQ(h.rt.variables().value("log")->text, "first"); },
         [](Host& h) { EXPECT_EQ(h.rt.variables().value("log")->type, 'I'); }},
        {"the target", "ADDFILEA2B", {Text("a.txt"), Text("b.txt")}, 1, "11", "0",
         [](Host& h) { EXPECT_EQ(ReadFile(h.folder.file("b.txt")), "xyz"); }},
        {"the file", "SETFILE_R", {Text("a.txt")}, 0, "1", "0", [](Host& h) { EXPECT_TRUE(h.writable("a.txt")); }},
        {"the file", "SETFILE_RW", {Text("r.txt")}, 0, "1", "0", [](Host& h) { EXPECT_FALSE(h.writable("r.txt")); }},
    });
    // clang-format on
}

TEST(ArgumentWords, ARequiredArgumentIsReadWhateverTheCountSays) {
    // clang-format off
    CheckCount({
        {"the text", "TO1LINE", {Text("a\r\nb")}, 0, "\"a; b\"", "\"a; b\""},
        {"the code", "IFODDCHAR", {Int('_')}, 0, ".F.", ".F."},
        {"the text and the position", "ITHCHAR", {Text("abc"), Int(2)}, 0, "\"b\"", "\"b\""},
        {"the target and the addition", "ADDS2TOS1", {Ref("log"), Text("second")}, 0, "(none)", "(none)",
         [](Host& h) { EXPECT_EQ(h.rt.variables().value("log")->text, "firstsecond"); }},
        {"the text and the key", "ENCRYPT", {Text("abc"), Text("secret")}, 0, "\"c4\\xca\"", "\"c4\\xca\""},
        {"the window and the references", "HROWSCOLSP", {Int(2), Ref("h"), Ref("w")}, 0, "(none)", "(none)",
         [](Host& h) { EXPECT_EQ(h.integer("h"), 200) << "the Editor's height"; }},
        {"the window and the references", "GETCURSVHP", {Int(2), Ref("v"), Ref("h")}, 0, "2", "2",
         [](Host& h) { EXPECT_EQ(h.integer("v"), 4) << "the Editor's cursor"; }},
        {"the name", "VARORFIELD", {Text("log")}, 0, "1", "1"},
        {"the printer and the file", "PRINTFILE", {Text("Office"), Text("a.txt")}, 0, "0", "0"},
    });
    // clang-format on
}

}  // namespace
