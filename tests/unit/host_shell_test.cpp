// The script shell: statements, how it prints errors, faults, the trace and the handle
// check, run against the library in-process with a few commands of the test's own.
#include <gtest/gtest.h>

#include <sstream>

#include "bridge/handles.h"
#include "bridge/services.h"
#include "host/shell.h"

using namespace tavhost;
using tav::CallService;

namespace {

// The code comes from the script, so a test can make a command end in whichever host error it
// wants to see printed.
void TAV_FASTCALL Raise(tav::ArgBlock* a) { tav::RaiseError(a->arg(1).value.intValue); }

// The handle is dropped on purpose: nothing frees the 4 bytes, which gives the handle check a
// block to report.
void TAV_FASTCALL Leak(tav::ArgBlock*) { tav::AllocHandle(4); }

// Returns its argument's value: a value as it is, a variable loaded, a field read.
void TAV_FASTCALL Echo(tav::ArgBlock* a) {
    tav::ArgRecord& r = a->arg(1);
    // Anything but a reference already carries its value in the record, so it goes back unchanged
    // and no service is called but the return.
    if (r.type != 'R') {
        tav::ReturnValue(&r.value);
        return;
    }
    int16_t where = r.ref.where;
    int32_t error = 0;
    {
        // Failures below only set `error`. It is raised after this scope has closed, so `copy` has
        // given its block back before RaiseError ends the command.
        tav::HostValue v = tav::ZeroValue();
        tav::OwnedHandle copy;
        // A reference below 1 names a variable, which one service loads whole. From 1 up it is a
        // work area number, and the field has to be found and read through the area's channel.
        if (where < 1) {
            // A negative answer is the host's error code with its sign turned: a forced -5 is
            // raised as error 5.
            int32_t status = tav::Signed(CallService(tav::ServiceLoadReference, &r, &v));
            if (status < 0) error = -status;
            // A loaded text arrives in a block that belongs to this command, so `copy` takes it
            // over; other types carry no handle to free.
            if (v.type == 'C' || v.type == 'V') copy.reset(v.handle);
        } else {
            uint32_t channel = CallService(tav::ServiceGetAreaChannel, where);
            int32_t offset = tav::Signed(CallService(tav::ServiceGetFieldOffset, &r));
            uint32_t length = CallService(tav::ServiceGetFieldLength, &r);
            if (offset < 0) {
                error = -offset;
            } else {
                CallService(tav::ServiceSeekChannel, channel, offset, 0);
                copy.reset(tav::AllocHandle(length));
                if (!copy) {
                    error = tav::ErrorNoMemory;
                } else {
                    tav::LockedHandle data(copy.get());
                    // A read that brings fewer bytes than the field's length is raised as out of
                    // memory too, which is why the SHORTREAD fault prints error 182.
                    if (CallService(tav::ServiceReadChannel, channel, data.data(), length, 1) != length)
                        error = tav::ErrorNoMemory;
                }
                v.type = 'C';
                v.length = length;
                v.handle = copy.get();
            }
        }
        // This has to stay inside the scope: v.handle only borrows the block that `copy` frees at
        // the closing brace.
        if (error == 0) tav::ReturnValue(&v);
    }
    if (error != 0) tav::RaiseError(error);
}

// STORE(@name, value)
void TAV_FASTCALL Store(tav::ArgBlock* a) {
    // The host does the storing and decides what may be stored: a variable takes the value, while
    // a table field is refused with error 1004.
    int32_t status = tav::Signed(CallService(tav::ServiceStoreReference, &a->arg(1), &a->arg(2)));
    if (status < 0) tav::RaiseError(-status);
}

// Each row gives name, handler, argument count and argument types. ECHO's "?" lets both values and
// references through, while STORE insists on a reference first.
const tav::CommandInfo Rows[] = {
    {"RAISE", Raise, 1, "I"}, {"LEAK", Leak, 0, ""}, {"ECHO", Echo, 1, "?"}, {"STORE", Store, 2, "R,?"}};
// The 4 must follow the number of rows above.
const tav::CommandTable Table = {nullptr, 4, Rows};

struct ShellRun {
    std::string out;
    std::string err;
    int status;
};

class HostShell : public ::testing::Test {
protected:
    HostShell() {
        rt.addCommands(Table);
        // Area 1 holds two records under the alias p, and the scripts below rely on their
        // contents. An empty string from openText means success.
        EXPECT_EQ(rt.workAreas().openText(1, "name,city\nAnna,Basel\nBen,Bern\n", "p"), "");
    }

    ShellRun run(const std::string& script, bool checkHandles = true) {
        std::ostringstream out, err;
        // Each call makes a new shell over the same runtime, so the output and exit status start
        // afresh while the tables opened by the fixture remain.
        Shell shell(rt, out, err, checkHandles);
        std::istringstream in(script);
        shell.run(in);
        return {out.str(), err.str(), shell.exitStatus()};
    }

    Runtime rt{&DispatchAPI};
};

}  // namespace

// A raised error ends its own line only. `x = RAISE(7)` leaves x at 1, and the RAISE inside ECHO's
// argument stops ECHO from running. Such errors go to the normal output and keep the exit status
// 0.
TEST_F(HostShell, PrintsRaisedErrorsAndGoesOn) {
    ShellRun r = run(
        "? RAISE(9)\n"
        "? RAISE(182)\n"
        "? RAISE(302)\n"
        "RAISE(5)\n"
        "x = 1\n"
        "x = RAISE(7)\n"
        "? x\n"
        "? ECHO(RAISE(302) + \"never\")\n"
        "? ECHO(\"after\")\n");
    EXPECT_EQ(r.out,
              "error 9: missing references\n"
              "error 182: out of memory\n"
              "error 302: wrong type\n"
              "error 5\n"
              "error 7\n"
              "1\n"
              "error 302: wrong type\n"
              "\"after\"\n");
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 0);
}

// Each fault is followed by the same kind of call twice: the first gets the forced answer, the
// second the real one. Error 1004 is no fault but the host refusing to store into a field. Before
// TABLEFULL, s is made a text again, so that loading it needs a block.
TEST_F(HostShell, FaultsForceTheNextAnswerOnly) {
    ShellRun r = run(
        "s = \"text\"\n"
        "FAULT LOAD -5\n"
        "? ECHO(@s)\n"
        "? ECHO(@s)\n"
        "FAULT FIELDOFFSET -11\n"
        "? ECHO(p.city)\n"
        "? ECHO(p.city)\n"
        "FAULT SHORTREAD\n"
        "? ECHO(p.name)\n"
        "? ECHO(p.name)\n"
        "FAULT STORE -7\n"
        "STORE(@s, 1)\n"
        "STORE(@s, 2)\n"
        "? s\n"
        "STORE(p.name, 3)\n"
        "s = \"t\"\n"
        "FAULT TABLEFULL\n"
        "? ECHO(@s)\n"
        "? ECHO(@s)\n");
    EXPECT_EQ(r.out,
              "error 5\n"
              "\"text\"\n"
              "error 11\n"
              "\"Basel\"\n"
              "error 182: out of memory\n"
              "\"Anna\"\n"
              "error 7\n"
              "2\n"
              "error 1004\n"
              "error 182: out of memory\n"
              "\"t\"\n");
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 0);
}

TEST_F(HostShell, TracePrintsTheConversationBeforeTheValue) {
    ShellRun r = run(
        "v = \"ab\"\n"
        "TRACE ON\n"
        "? ECHO(@v)\n"
        "TRACE OFF\n"
        "? ECHO(@v)\n");
    EXPECT_EQ(r.out,
              "trace: 30 LoadReference(var V, &) -> 0\n"
              "trace: 11 ReturnValue(C \"ab\")\n"
              "\"ab\"\n"
              "\"ab\"\n");
}

// Leaving a block sets the exit status to 1 but does not stop the script, since ECHO still prints.
// With checking off the same leak passes unmentioned and the status stays 0.
TEST_F(HostShell, ReportsLeftBlocksWhenChecking) {
    ShellRun checked = run("LEAK()\n? ECHO(1)\n");
    EXPECT_EQ(checked.out, "handles: LEAK: slot 1 left behind (tag 16, 4 bytes)\n1\n");
    EXPECT_EQ(checked.status, 1);

    ShellRun unchecked = run("LEAK()\n? ECHO(1)\n", false);
    EXPECT_EQ(unchecked.out, "1\n");
    EXPECT_EQ(unchecked.status, 0);
}

TEST_F(HostShell, ReportsBadLinesOnStandardErrorAndRunsTheRest) {
    // Each entry must fail with exactly one message, because the loop below matches message n to
    // script line n. Several sit just past a limit: 2147483648 is one more than a signed 32-bit
    // integer holds, 256 one more than a colour byte, and record 9 is beyond p's two.
    const char* bad[] = {
        "? \"open",
        "? 1 +",
        "x =",
        "? 2147483648",
        "? $1.23456",
        "? CHR(1, 2)",
        "? @x",
        "FAULT LOAD 5",
        "FAULT NOTHING",
        "TRACE MAYBE",
        "WINDOW \"w\" AT 1, 2, 3",
        "WINDOW \"w\" AT 1, 2, 3, 4 FILL 0, 0, 256",
        "JUMP 3",
        "? nosuchvariable",
        "? 1 + 2",
        "? CHR(300)",
        "NOSUCH(1)",
        "? nosuch.field",
        "? p.nosuch",
        "USE \"no such file.csv\" IN 2 ALIAS q",
        "GO 9 IN p",
        "ACTIVATE \"no such window\"",
        "? ECHO(1) ECHO(2)",
        "ECHO",
    };
    std::string script;
    for (const char* line : bad) script += std::string(line) + "\n";
    script += "? \"still running\"\n";
    ShellRun r = run(script);
    EXPECT_EQ(r.out, "\"still running\"\n");
    EXPECT_EQ(r.status, 1);
    std::istringstream err(r.err);
    std::string line;
    int n = 0;
    while (std::getline(err, line)) {
        ++n;
        EXPECT_EQ(line.rfind("line " + std::to_string(n) + ": ", 0), 0u) << line;
    }
    EXPECT_EQ(n, static_cast<int>(std::size(bad)));
}

// GO 2 moves p to its second record, so the direct field and the one read through ECHO join to
// "Ben/Bern". ACTIVATE of a known window prints nothing.
TEST_F(HostShell, KeepsVariablesAndTablesAcrossLines) {
    ShellRun r = run(
        "Name = \"An\" + \"na\"   && names are case-insensitive\n"
        "   * an indented comment\n"
        "\n"
        "? name\n"
        "? ECHO(@NAME)\n"
        "GO 2 IN p\n"
        "? p.NAME + \"/\" + ECHO(p.city)\n"
        "ACTIVATE \"tavhost\"\n");
    EXPECT_EQ(r.out, "\"Anna\"\n\"Anna\"\n\"Ben/Bern\"\n");
    EXPECT_EQ(r.err, "");
}
