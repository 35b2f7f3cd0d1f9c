// ADDFILEA2B, SETFILE_R and SETFILE_RW through the reference host, on scratch files.
#include <sys/stat.h>

#include <string>
#include <vector>

#include "checked_call.h"
#include "host/runtime.h"
#include "native_files.h"

using namespace tavhost;
using namespace filetest;

namespace {

class FileCommands : public ::testing::Test {
protected:
    // These settings are made through free functions and not in the runtime, so they would carry
    // over into the next test; 0 switches each one off.
    ~FileCommands() override {
        NativeFailReadAfter(0);
        NativeFailWriteAfter(0);
        NativeFailSeekAfter(0);
        NativeSetAllocationLimit(0);
    }

    // The commands report failure through their integer result, so the host error must be 0 even
    // when the status is not. The check for open files runs after each call, which covers the
    // early exits on the error paths too.
    int32_t Run(const char* command, std::vector<Argument> args) {
        CallResult r = tavtest::CallChecked(rt, command, args);
        EXPECT_EQ(r.error, 0);
        EXPECT_EQ(r.value.type, 'I');
        EXPECT_EQ(r.value.width, 10);
        EXPECT_EQ(NativeOpenFileCount(), 0) << "a file was left open";
        return r.value.integer;
    }
    int32_t Append(const std::string& source, const std::string& target) {
        return Run("ADDFILEA2B", {Value::Text(source), Value::Text(target)});
    }
    // Gives 0 when the file cannot be examined, which looks the same as a file without
    // permissions.
    static mode_t ModeOf(const std::string& path) {
        struct stat st;
        return stat(path.c_str(), &st) == 0 ? st.st_mode : 0;
    }

    // Declared before the runtime and therefore destroyed after it, so the folder outlasts the
    // host that works in it.
    ScratchFolder folder;
    Runtime rt{&DispatchAPI};
};

TEST_F(FileCommands, AppendsTheWholeSource) {
    const std::string source = folder.file("source.bin");
    const std::string target = folder.file("target.bin");
    // More than two transfers of 2048 bytes: 2048 + 2048 + 904, so both full and partial blocks
    // are copied.
    const std::string bytes = AllBytes(5000);
    WriteFile(source, bytes);
    // The trailing 0x1a must stay, with the source placed after it and not over it.
    WriteFile(target, "head\x1a");
    EXPECT_EQ(Append(source, target), 0);
    EXPECT_EQ(ReadFile(target), "head\x1a" + bytes);
    EXPECT_EQ(ReadFile(source), bytes);

    WriteFile(source, "");
    EXPECT_EQ(Append(source, target), 0) << "an empty source";
    EXPECT_EQ(ReadFile(target), "head\x1a" + bytes);
}

TEST_F(FileCommands, AppendStatusCodes) {
    const std::string source = folder.file("source.txt");
    const std::string target = folder.file("target.txt");
    const std::string missing = folder.file("missing.txt");
    WriteFile(source, "new");
    struct Case {
        const char* name;
        std::vector<Argument> args;
        // Positive codes are about the arguments: 11 for too few, 12 and 13 for a source or target
        // of the wrong type. Negative ones come later: -2 for an empty name, -4 and -5 for a
        // source or target that cannot be opened. The source is checked completely first, so an
        // empty source name with a numeric target gives -2 and not 13.
        int32_t status;
    } cases[] = {
        {"no arguments", {}, 11},
        {"one argument", {Value::Text(source)}, 11},
        {"numeric source", {Value::Integer(1), Value::Text(target)}, 12},
        {"source of type V", {Value::Text(source, 'V'), Value::Text(target)}, 12},
        {"numeric target", {Value::Text(source), Value::Number(2, 0)}, 13},
        {"empty source name, before the target is looked at", {Value::Text(""), Value::Integer(2)}, -2},
        {"source name that starts with NUL", {Value::Text(std::string("\0x", 2)), Value::Text(target)}, -2},
        {"empty target name", {Value::Text(source), Value::Text("")}, -2},
        {"missing source", {Value::Text(missing), Value::Text(target)}, -4},
        {"missing target", {Value::Text(source), Value::Text(missing)}, -5},
        {"source and target the same file", {Value::Text(source), Value::Text(source)}, -5},
        {"a folder as target", {Value::Text(source), Value::Text(folder.path())}, -5},
    };
    for (const auto& c : cases) {
        // Written afresh for each row, so that a change made by one row cannot hide in the next.
        WriteFile(target, "old");
        EXPECT_EQ(Run("ADDFILEA2B", c.args), c.status) << c.name;
        EXPECT_EQ(ReadFile(target), "old") << c.name;
        EXPECT_EQ(ReadFile(source), "new") << c.name;
        EXPECT_FALSE(Exists(missing)) << c.name << ": the target was created";
    }
}

TEST_F(FileCommands, AppendFailuresWhileWorking) {
    const std::string source = folder.file("source.bin");
    const std::string target = folder.file("target.bin");
    const std::string bytes = AllBytes(5000);
    WriteFile(source, bytes);

    // The second read of 2048 bytes fails: the first one is already appended.
    WriteFile(target, "old");
    // The number names the call that fails: read one succeeds, read two does not. What was
    // appended before the failure is not taken back, so the target ends as "old" plus 2048 bytes.
    NativeFailReadAfter(2);
    EXPECT_EQ(Append(source, target), -6);
    EXPECT_EQ(ReadFile(target), "old" + bytes.substr(0, 2048));

    WriteFile(target, "old");
    // Fails on the very first write, so nothing of the source reaches the target.
    NativeFailWriteAfter(1);
    EXPECT_EQ(Append(source, target), -7);
    EXPECT_EQ(ReadFile(target), "old");

    // Without the move to its end, the target's head would be overwritten.
    NativeFailSeekAfter(1);
    EXPECT_EQ(Append(source, target), -7);
    EXPECT_EQ(ReadFile(target), "old");
}

TEST_F(FileCommands, AppendMemoryFailures) {
    const std::string source = folder.file("s");
    const std::string target = folder.file("t");
    WriteFile(source, "new");
    WriteFile(target, "old");
    // The host's block for the name fits; growing it by the terminator does not.
    NativeSetAllocationLimit(source.size() + tav::BlockHeaderSize);
    EXPECT_EQ(Append(source, target), -3);
    // The names grow, the transfer buffer cannot be had.
    NativeSetAllocationLimit(2047);
    EXPECT_EQ(Append(source, target), -3);
    NativeSetAllocationLimit(0);
    EXPECT_EQ(ReadFile(target), "old");
}

TEST_F(FileCommands, LongNamesStayInTheirBuffers) {
    // Longer than the command's name buffers, and than what OpenFile can open.
    const std::string source = folder.file("s");
    const std::string target = folder.file("t");
    WriteFile(source, "new");
    WriteFile(target, "old");
    const std::string longName = folder.path() + "/" + std::string(400, 'n');
    // The status tells which name was refused: -4 for the source, -5 for the target.
    EXPECT_EQ(Append(longName, target), -4);
    EXPECT_EQ(Append(source, longName), -5);
    EXPECT_EQ(ReadFile(target), "old");
}

// OpenFile alone would look for a relative name in the system folders too (the stand-in's
// search folder here) and append to what it found there.
TEST_F(FileCommands, RelativeNamesMeanTheCurrentFolderOnly) {
    ScratchFolder system;
    mkdir(system.file("sub").c_str(), 0755);
    for (const char* name : {"probe.txt", "sub/probe.txt"}) WriteFile(system.file(name), "system:");
    SearchedFolder searched(system.path());
    // From here on relative names in the test itself refer to the scratch folder, so src.txt and
    // tgt.txt are created there.
    InFolder here(folder.path());
    WriteFile("src.txt", "SRC");
    WriteFile("tgt.txt", "T");
    {
        // Proves first that a bare OpenFile finds probe.txt in the searched folder. Otherwise the
        // refusals below would also come about without any protection by the command.
        OFSTRUCT info{};
        HFILE found = OpenFile("probe.txt", &info, OF_READ);
        ASSERT_NE(found, HFILE_ERROR) << "the stand-in does not search as Windows does: the checks below show nothing";
        _lclose(found);
    }
    for (const char* name : {"probe.txt", "sub/probe.txt"}) {
        EXPECT_EQ(Append("src.txt", name), -5) << name << " as the target";
        EXPECT_EQ(Append(name, "tgt.txt"), -4) << name << " as the source";
        EXPECT_EQ(ReadFile(system.file(name)), "system:") << name;
    }
    EXPECT_EQ(ReadFile("tgt.txt"), "T");

    // The same names in the current folder are the ones opened.
    mkdir("sub", 0755);
    for (const char* name : {"probe.txt", "sub/probe.txt", "./probe.txt"}) {
        // Resets the content, since "./probe.txt" is the same file as "probe.txt" and would
        // otherwise collect SRC twice.
        WriteFile(name, "here:");
        EXPECT_EQ(Append("src.txt", name), 0) << name;
        EXPECT_EQ(ReadFile(name), "here:SRC") << name;
        EXPECT_EQ(ReadFile(system.file("probe.txt")), "system:") << name;
    }
    EXPECT_EQ(Append("probe.txt", "tgt.txt"), 0);
    // The original "T" followed by the "here:SRC" that the loop left in probe.txt.
    EXPECT_EQ(ReadFile("tgt.txt"), "There:SRC");
}

TEST_F(FileCommands, ReadOnlyAndBack) {
    const std::string file = folder.file("f.txt");
    WriteFile(file, "x");
    EXPECT_EQ(Run("SETFILE_R", {Value::Text(file)}), 0);
    // 0222 covers the write bits of owner, group and others; not one may remain.
    EXPECT_EQ(ModeOf(file) & 0222, 0u) << "still writable";
    // Also rules out that the line above passed merely because ModeOf returned 0 for a file it
    // could not examine.
    EXPECT_NE(ModeOf(file) & 0444, 0u);
    EXPECT_EQ(Run("SETFILE_R", {Value::Text(file)}), 0) << "again";
    EXPECT_EQ(Run("SETFILE_RW", {Value::Text(file)}), 0);
    // Asks only for the owner's write bit, so the test does not depend on what group and others
    // get back.
    EXPECT_NE(ModeOf(file) & 0200, 0u) << "not writable again";
    EXPECT_EQ(ReadFile(file), "x");
}

TEST_F(FileCommands, PermissionStatusCodes) {
    const std::string file = folder.file("f.txt");
    WriteFile(file, "x");
    for (const char* command : {"SETFILE_R", "SETFILE_RW"}) {
        EXPECT_EQ(Run(command, {}), 1) << command;
        EXPECT_EQ(Run(command, {Value::Integer(1)}), 1) << command;
        EXPECT_EQ(Run(command, {Value::Text(file, 'V')}), 1) << command;
        EXPECT_EQ(Run(command, {Value::Text(folder.file("missing"))}), 2) << command;
        EXPECT_EQ(Run(command, {Value::Text("")}), 2) << command;
        // Leaves room for the name but not for its terminator, which gives status 3. The limit has
        // to be lifted again before the second command runs, or its earlier checks would meet it
        // too.
        NativeSetAllocationLimit(file.size() + tav::BlockHeaderSize);
        EXPECT_EQ(Run(command, {Value::Text(file)}), 3) << command;
        NativeSetAllocationLimit(0);
    }
    // The file began writable and no call in the loop succeeded, so a missing write bit would mean
    // that SETFILE_R acted despite its error status.
    EXPECT_NE(ModeOf(file) & 0200, 0u) << "a refused call changed the file";
}

}  // namespace
