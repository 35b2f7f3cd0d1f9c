// PRINTFILE through the reference host, with the native spooler's printer "Office"
// writing its documents into a scratch folder.
#include <string>
#include <vector>

#include "checked_call.h"
#include "host/runtime.h"
#include "native_files.h"

using namespace tavhost;
using namespace filetest;

namespace {

// Runs PRINTFILE end to end and compares the bytes that reach the spooled document, the return
// code and what the call leaves open. A test writes its input with Sample, calls one of the Print
// overloads and then reads the document back from the scratch folder. Both overloads end in the
// same checked call, so closing the file and the printer is tested on failing paths too. The
// native printers, fault settings and allocation limit live outside the fixture, so the destructor
// resets several of them. Results are negative codes for failures and 0 for a printed file.
class PrintFile : public ::testing::Test {
protected:
    PrintFile() { NativeAddPrinter("Office", folder.path()); }
    ~PrintFile() override {
        NativeRemovePrinters();
        NativeFailReadAfter(0);
        NativeSetAllocationLimit(0);
    }

    // PRINTFILE, checked for what it must leave behind on every path.
    int32_t Print(std::vector<Argument> args) {
        // A failed print is not a failed call: the error stays 0 and the failure travels in the
        // integer result, so these expectations hold for the negative codes too.
        CallResult r = tavtest::CallChecked(rt, "PRINTFILE", args);
        EXPECT_EQ(r.error, 0);
        EXPECT_EQ(r.value.type, 'I');
        EXPECT_EQ(r.value.width, 10);
        EXPECT_EQ(NativeOpenFileCount(), 0) << "the file was not closed";
        EXPECT_EQ(NativeSpoolState().openPrinters, 0) << "the printer was not closed";
        return r.value.integer;
    }
    // Without a mode the call gets two arguments, which tests the default; passing 0 sends a real
    // third argument.
    int32_t Print(const std::string& printer, const std::string& file, std::optional<int32_t> mode = std::nullopt) {
        std::vector<Argument> args = {Value::Text(printer), Value::Text(file)};
        if (mode) args.push_back(Value::Integer(*mode));
        return Print(args);
    }
    // Every call rewrites the same sample.txt, so a path from an earlier call then names the new
    // content. Print before taking the next sample.
    std::string Sample(const std::string& bytes) {
        std::string path = folder.file("sample.txt");
        WriteFile(path, bytes);
        return path;
    }
    // The document has this name only once the job has ended; until then its bytes are under the
    // .part name, which is how the tests tell a finished job from a broken one.
    std::string Document() const { return folder.file("Binary File.RAW"); }
    std::string Unfinished() const { return Document() + ".part"; }

    // Declared before the runtime and so destroyed after it; the constructor body can already use
    // its path for the printer.
    ScratchFolder folder;
    Runtime rt{&DispatchAPI};
};

TEST_F(PrintFile, RawModeSendsEveryByteUnchanged) {
    std::string bytes = AllBytes(1500);
    bytes[511] = 26;  // a Ctrl-Z at the end of a piece
    bytes += "\x1a";  // and at the end of the file
    EXPECT_EQ(Print("Office", Sample(bytes)), 0);
    EXPECT_TRUE(NativeSpoolState().ended);
    EXPECT_EQ(ReadFile(Document()), bytes);
    // 1500 bytes and the added Ctrl-Z make 1501, sent as 512 + 512 + 477.
    EXPECT_EQ(NativeSpoolState().writes, 3) << "one write per piece of 512 bytes";

    EXPECT_EQ(Print("Office", Sample(bytes), 0), 0) << "an explicit 0 is raw mode too";
    EXPECT_EQ(ReadFile(Document()), bytes);
}

TEST_F(PrintFile, TextMode) {
    std::string lines;
    while (lines.size() < 500) lines += "0123456789\r\n";  // 504 bytes
    // The 504 bytes before the L's put byte 512 after the eighth L. The break must still come
    // after 80 columns, so the column count has to survive the change of piece.
    std::string nearBoundary = lines + std::string(100, 'L') + "\r\n";
    // The Ctrl-Z is the last byte of the first piece but not of the file. It is dropped and the
    // text goes on: 511 z's make six lines of 80 and a rest of 31, which "end" joins.
    std::string zAt512 = std::string(511, 'z') + "\x1a" + "end";
    struct Case {
        const char* name;
        std::string file;
        std::string printed;
    } cases[] = {
        {"a form feed ends the text", "abc", "abc\f"},
        {"no second form feed", "abc\f", "abc\f"},
        {"a final Ctrl-Z dropped", "abc\r\n\x1a", "abc\r\n\f"},
        {"80 columns kept", std::string(80, 'a') + "\r\n", std::string(80, 'a') + "\r\n\f"},
        {"81 columns broken", std::string(81, 'a') + "\r\n", std::string(80, 'a') + "\r\na\r\n\f"},
        {"200 columns", std::string(200, 'a'),
         std::string(80, 'a') + "\r\n" + std::string(80, 'a') + "\r\n" + std::string(40, 'a') + "\f"},
        {"a line across byte 512 is one line", nearBoundary,
         lines + std::string(80, 'L') + "\r\n" + std::string(20, 'L') + "\r\n\f"},
        {"a Ctrl-Z at byte 512 dropped", zAt512,
         std::string(80, 'z') + "\r\n" + std::string(80, 'z') + "\r\n" + std::string(80, 'z') + "\r\n" +
             std::string(80, 'z') + "\r\n" + std::string(80, 'z') + "\r\n" + std::string(80, 'z') + "\r\n" +
             std::string(31, 'z') + "end\f"},
    };
    for (const auto& c : cases) {
        // Both 1 and -1 select text mode, so the sign does not matter here.
        for (int32_t mode : {1, -1}) {
            EXPECT_EQ(Print("Office", Sample(c.file), mode), 0) << c.name;
            EXPECT_EQ(ReadFile(Document()), c.printed) << c.name << ", mode " << mode;
        }
    }
}

// Text mode adds no form feed when there is no text, unlike "abc", which becomes "abc\f". The job
// is still started and ended, so an empty document exists.
TEST_F(PrintFile, AnEmptyFileGivesAnEmptyDocument) {
    for (int32_t mode : {0, 1}) {
        EXPECT_EQ(Print("Office", Sample(""), mode), 0);
        EXPECT_TRUE(NativeSpoolState().ended);
        EXPECT_TRUE(Exists(Document()));
        EXPECT_EQ(ReadFile(Document()), "") << "mode " << mode;
    }
}

TEST_F(PrintFile, ArgumentsAndOpeningsInTheirOrder) {
    const std::string file = Sample("abc");
    const std::string missing = folder.file("missing.txt");
    struct Case {
        const char* name;
        std::vector<Argument> args;
        int32_t code;
    } cases[] = {
        {"printer name not text", {Value::Integer(1), Value::Text(file)}, -1},
        {"printer name of type V", {Value::Text("Office", 'V'), Value::Text(file)}, -1},
        {"file name not text", {Value::Text("Office"), Value::Number(1, 0)}, -1},
        {"mode of type N, before the missing file",
         {Value::Text("Office"), Value::Text(missing), Value::Number(1, 0)},
         -1},
        {"empty printer name", {Value::Text(""), Value::Text(file)}, -2},
        {"empty file name", {Value::Text("Office"), Value::Text("")}, -2},
        {"empty printer name before a file name of type I", {Value::Text(""), Value::Integer(3)}, -2},
        {"unknown printer", {Value::Text("Nowhere"), Value::Text(file)}, -4},
        {"missing file", {Value::Text("Office"), Value::Text(missing)}, -5},
        {"missing file and unknown printer", {Value::Text("Nowhere"), Value::Text(missing)}, -5},
        {"a folder is no file", {Value::Text("Office"), Value::Text(folder.path())}, -5},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Print(c.args), c.code) << c.name;
        EXPECT_FALSE(Exists(Document()) || Exists(Unfinished())) << c.name << ": a document was started";
    }
}

// OpenFile alone would print a file of that name from the system folders (the stand-in's
// search folder here).
TEST_F(PrintFile, ARelativeNameIsPrintedFromTheCurrentFolderOnly) {
    // Each guard is declared after the folder it points to, so it is undone before that folder
    // goes away.
    ScratchFolder system;
    WriteFile(system.file("probe.txt"), "system");
    SearchedFolder searched(system.path());
    ScratchFolder work;
    InFolder here(work.path());
    // The searched folder does hold a probe.txt, so -5 shows that the search result was not used.
    EXPECT_EQ(Print("Office", "probe.txt"), -5);
    EXPECT_FALSE(Exists(Document()));
    WriteFile("probe.txt", "here");
    EXPECT_EQ(Print("Office", "probe.txt"), 0);
    EXPECT_EQ(ReadFile(Document()), "here");
}

TEST_F(PrintFile, MemoryFailures) {
    const std::string file = Sample("abc");
    // The host's own block for the name fits; growing it by the terminator does not.
    NativeSetAllocationLimit(file.size() + tav::BlockHeaderSize);
    EXPECT_EQ(Print("Office", file), -3);
    // Both names grow, but the working block cannot be had.
    NativeSetAllocationLimit(2047);
    EXPECT_EQ(Print("Office", file), -3);
    NativeSetAllocationLimit(0);
    // A limit of 0 means no limit, and the same call succeeds once memory is available again.
    EXPECT_EQ(Print("Office", file), 0);
}

TEST_F(PrintFile, JobFailuresLeaveTheDocumentUnended) {
    const std::string bytes = AllBytes(1200);
    const std::string file = Sample(bytes);
    struct Case {
        const char* name;
        // The values are, in order: start refused, number of the write to refuse, number of the
        // write to cut short, end refused. Zero or false leaves a fault off.
        NativeSpoolFaults spool;
        int readFault;
        // The 1200 bytes go out as 512 + 512 + 176, so a fault at the second piece leaves 512
        // bytes; a short first write leaves 511.
        std::string sentBefore;
    } cases[] = {
        {"document refused", {true, 0, 0, false}, 0, ""},
        {"second read fails", {}, 2, bytes.substr(0, 512)},
        {"second write refused", {false, 2, 0, false}, 0, bytes.substr(0, 512)},
        {"first write short", {false, 0, 1, false}, 0, bytes.substr(0, 511)},
        {"end refused", {false, 0, 0, true}, 0, bytes},
    };
    for (const auto& c : cases) {
        // Leftovers of the previous case would otherwise satisfy or spoil the checks below.
        std::remove(Unfinished().c_str());
        std::remove(Document().c_str());
        NativeSetSpoolFaults(c.spool);
        NativeFailReadAfter(c.readFault);
        EXPECT_EQ(Print("Office", file), -6) << c.name;
        EXPECT_FALSE(NativeSpoolState().ended) << c.name;
        EXPECT_FALSE(Exists(Document())) << c.name;
        // A refused start has no partial document to compare.
        if (!c.spool.refuseStart) {
            EXPECT_EQ(ReadFile(Unfinished()), c.sentBefore) << c.name;
        }
    }
    NativeSetSpoolFaults({});
    NativeFailReadAfter(0);

    // Text mode: the closing form feed is a write of its own.
    const std::string text = Sample("abc");
    // Write 1 is "abc" and write 2 the form feed, so refusing the second leaves the text alone.
    NativeSetSpoolFaults({false, 2, 0, false});
    EXPECT_EQ(Print("Office", text, 1), -6);
    EXPECT_EQ(ReadFile(Unfinished()), "abc");

    // Each line that ends in a line feed is a write too.
    const std::string lines = Sample("ab\ncd\nef");
    for (int refused : {1, 2}) {
        NativeSetSpoolFaults({false, refused, 0, false});
        EXPECT_EQ(Print("Office", lines, 1), -6) << "write " << refused;
        // Refusing write 1 leaves 3 * 0 = 0 bytes, refusing write 2 leaves 3 * 1 = 3, which is
        // "ab\n".
        EXPECT_EQ(ReadFile(Unfinished()), std::string("ab\ncd\n").substr(0, 3 * (refused - 1))) << "write " << refused;
    }
}

}  // namespace
