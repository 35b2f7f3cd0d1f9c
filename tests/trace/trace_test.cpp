// The diagnostic library's lines as a developer meets them, on standard error: one per command
// call, one per refused system call, nothing secret in either, and nothing the commands see
// changed by them. Built in the diagnostic build only.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <regex>
#include <string>
#include <vector>

#include "bridge/commands.h"
#include "bridge/services.h"
#include "bridge/trace.h"
#include "bridge_host.h"
#include "host_probe.h"
#include "native_files.h"
#include "packed_dib.h"
#include "platform/win32.h"
#include "print/bitmap_file.h"
#include "print/dib.h"
#include "print/print_job.h"
#include "print/printer.h"

namespace {

using tavhost::FieldArg;
using tavhost::Value;
using tavhost::VariableArg;

// Standard error goes to a file of its own while the capture lives; lines() reads it back.
class CapturedLines {
public:
    // Text still buffered is flushed to the old target first, so it stays out of the capture.
    // Swapping the descriptor, not the stream, also catches output that bypasses stdio.
    CapturedLines() {
        std::fflush(stderr);
        file_ = std::tmpfile();
        saved_ = dup(STDERR_FILENO);
        dup2(fileno(file_), STDERR_FILENO);
    }
    ~CapturedLines() {
        // Standard error has to point back to its old target before the file is closed. After
        // lines() has done so already, this does nothing.
        restore();
        std::fclose(file_);
    }
    // Ends the capture as well: what is written afterwards goes to the real standard error. A
    // second call reads the same text again.
    std::vector<std::string> lines() {
        restore();
        std::vector<std::string> out;
        std::string all;
        // The descriptor shares its offset with the file, which stands at the end after the
        // writes.
        std::rewind(file_);
        for (int c; (c = std::fgetc(file_)) != EOF;) all += static_cast<char>(c);
        size_t start = 0;
        for (size_t end; (end = all.find('\n', start)) != std::string::npos; start = end + 1)
            out.push_back(all.substr(start, end - start));
        // A last piece without a newline gets a visible mark, so a line that lost its end fails
        // the comparison instead of passing as whole.
        if (start < all.size()) out.push_back(all.substr(start) + "<no line end>");
        return out;
    }

private:
    void restore() {
        // A negative descriptor means that the capture is over, which makes repeated calls
        // harmless.
        if (saved_ < 0) return;
        // Flushed while the descriptor still leads to the file, or buffered lines would end up on
        // the real standard error.
        std::fflush(stderr);
        dup2(saved_, STDERR_FILENO);
        close(saved_);
        saved_ = -1;
    }
    std::FILE* file_;
    int saved_ = -1;
};

// Lines as the tests compare them: times ("12.3 us") as "T us", call numbers counted from the
// lowest one among them (#1), and the addresses of handlers that are no library command
// (PROBE, the tests' own) as 0xADDR.
std::vector<std::string> Masked(const std::vector<std::string>& lines) {
    // The time is matched only at the end of a line, and the address only with eight hex digits,
    // so a line in any other shape stays unmasked and fails its comparison.
    static const std::regex time(R"(\(\d+\.\d us\)$)");
    static const std::regex number(R"(#(\d+))");
    static const std::regex address(R"(handler 0x[0-9a-f]{8})");
    // The smallest number over all the lines is found first, because with nested calls the first
    // line need not hold it. It stays -1 when no line has a number.
    long lowest = -1;
    for (const std::string& line : lines)
        for (auto it = std::sregex_iterator(line.begin(), line.end(), number); it != std::sregex_iterator(); ++it)
            if (long n = std::stol((*it)[1]); lowest < 0 || n < lowest) lowest = n;
    std::vector<std::string> out;
    for (const std::string& line : lines) {
        std::string masked = std::regex_replace(line, time, "(T us)");
        masked = std::regex_replace(masked, address, "handler 0xADDR");
        std::string renumbered;
        size_t last = 0;
        // Renumbers every # with digits behind it, including the one in "within". With 41 as the
        // lowest, "#42 (within #41)" becomes "#2 (within #1)", so expected lines do not depend on
        // how many calls ran earlier.
        for (auto it = std::sregex_iterator(masked.begin(), masked.end(), number); it != std::sregex_iterator(); ++it) {
            renumbered += masked.substr(last, it->position() - last) + "#" +
                          std::to_string(std::stol((*it)[1]) - lowest + 1);
            last = it->position() + it->length();
        }
        out.push_back(renumbered + masked.substr(last));
    }
    return out;
}

// Runs a test's own handler as a command and gives back the masked lines of just that call. The
// capture starts after the arguments are built and ends before the lines are compared.
class TraceLines : public hosttest::HostRuntime {
protected:
    std::vector<std::string> probeLines(std::function<void(tav::ArgBlock*)> body,
                                        std::vector<tavhost::Argument> args = {}) {
        CapturedLines captured;
        probe(std::move(body), std::move(args));
        return Masked(captured.lines());
    }
};

// The decimals go in the length field, which is where a number record keeps them.
tav::HostValue Number(double value, uint32_t decimals) {
    tav::HostValue v = tav::ZeroValue();
    v.type = 'N';
    v.realValue = value;
    v.length = decimals;
    return v;
}

// The amount is given in ten-thousandths: -123456 stands for -12.3456.
tav::HostValue Currency(int64_t scaled) {
    tav::HostValue v = tav::ZeroValue();
    v.type = 'Y';
    v.currencyValue = scaled;
    return v;
}

TEST_F(TraceLines, OneLinePerCallWithArgumentTypesTextLengthsAndTheResult) {
    // The variable and the open table give the case with two references something real to point
    // at. openText answers an empty string on success.
    rt.variables().assign("t", Value::Text("four"));
    ASSERT_EQ(rt.workAreas().openText(1, "name\nAnna\n", "people"), "");
    struct Case {
        const char* what;
        std::vector<tavhost::Argument> args;
        std::function<void(tav::ArgBlock*)> body;
        const char* line;
    };
    // clang-format off
    const Case cases[] = {
        {"integer", {Value::Text("abc"), Value::Integer(7)}, [](tav::ArgBlock*) { tav::ReturnInteger(-17); },
         "tavrin #1 handler 0xADDR(C:3, I) -> I -17 (T us)"},
        {"logical", {Value::Logical(true)}, [](tav::ArgBlock*) { tav::ReturnLogical(1); },
         "tavrin #1 handler 0xADDR(L) -> L .T. (T us)"},
        {"false", {}, [](tav::ArgBlock*) { tav::ReturnLogical(0); }, "tavrin #1 handler 0xADDR() -> L .F. (T us)"},
        {"returned string", {Value::Text("", 'V')}, [](tav::ArgBlock*) { tav::ReturnString("hello"); },
         "tavrin #1 handler 0xADDR(V:0) -> H:5 (T us)"},
        {"references", {VariableArg{"t"}, FieldArg{"people", "name"}}, [](tav::ArgBlock*) {},
         "tavrin #1 handler 0xADDR(R, R) -> no result (T us)"},
        {"number", {Value::Number(2.5, 1)}, [](tav::ArgBlock*) {
             // Rounded to the record's two decimals, 3.14159 must read 3.14.
             tav::HostValue v = Number(3.14159, 2);
             tav::ReturnValue(&v);
         },
         "tavrin #1 handler 0xADDR(N) -> N 3.14 (T us)"},
        {"negative number", {}, [](tav::ArgBlock*) {
             // A half is rounded away from zero, to -3; rounding it to the even neighbour would
             // give -2.
             tav::HostValue v = Number(-2.5, 0);
             tav::ReturnValue(&v);
         },
         "tavrin #1 handler 0xADDR() -> N -3 (T us)"},
        {"number beyond 64 bits", {}, [](tav::ArgBlock*) {
             // Far too large for a 64-bit integer, so the line must say so instead of printing a
             // wrong number.
             tav::HostValue v = Number(1e300, 2);
             tav::ReturnValue(&v);
         },
         "tavrin #1 handler 0xADDR() -> N (out of range) (T us)"},
        {"currency", {Value::Currency(5)}, [](tav::ArgBlock*) {
             tav::HostValue v = Currency(-123456);
             tav::ReturnValue(&v);
         },
         "tavrin #1 handler 0xADDR(Y) -> Y -12.3456 (T us)"},
        {"nothing", {}, [](tav::ArgBlock*) {}, "tavrin #1 handler 0xADDR() -> no result (T us)"},
        {"two results", {}, [](tav::ArgBlock*) {
             // A second result replaces the first in the line, and the count of results is added.
             tav::ReturnInteger(1);
             tav::ReturnInteger(2);
         },
         "tavrin #1 handler 0xADDR() -> I 2 (the last of 2) (T us)"},
        {"raised", {}, [](tav::ArgBlock*) { tav::RaiseError(302); }, "tavrin #1 handler 0xADDR() -> error 302 (T us)"},
        {"result, then raised", {}, [](tav::ArgBlock*) {
             // A result handed over before an error is kept, and the line gives both in the order
             // they happened.
             tav::ReturnInteger(1);
             tav::RaiseError(9);
         },
         "tavrin #1 handler 0xADDR() -> I 1, then error 9 (T us)"},
    };
    // clang-format on
    for (const Case& c : cases) {
        // Compared with a vector of one, so an additional line fails the test as much as a wrong
        // one.
        EXPECT_EQ(probeLines(c.body, c.args), std::vector<std::string>{c.line}) << c.what;
    }
}

// A text result's line gives the record's type as the library handed it over, the length
// of its block's text, and never a byte of it.
TEST_F(TraceLines, TextResultsByTypeAndLength) {
    // The handler returns its own argument record, whose type is C. The line must keep that
    // letter, where a string made by ReturnString is shown as H. The text has 12 bytes.
    auto lines = probeLines([](tav::ArgBlock* a) { tav::ReturnValue(&a->arg(1).value); },
                            {Value::Text("secret words")});
    EXPECT_EQ(lines, std::vector<std::string>{"tavrin #1 handler 0xADDR(C:12) -> C:12 (T us)"});
}

TEST_F(TraceLines, CallsAreNumberedInTurn) {
    // One capture spans the three calls, so their numbers can be compared with one another. The
    // currency -123456789 is -12345.6789, of which MYTEST answers the decimals, 6789. The last
    // text has 2 + 9 + 2 = 13 characters and 9 after trimming.
    CapturedLines captured;
    probe([](tav::ArgBlock*) {});
    rt.call("MYTEST", {Value::Currency(-123456789)});
    rt.call("CTRIM", {Value::Text("  two words  ")});
    EXPECT_EQ(Masked(captured.lines()), (std::vector<std::string>{
                                            "tavrin #1 handler 0xADDR() -> no result (T us)",
                                            "tavrin #2 MYTEST(Y) -> I 6789 (T us)",
                                            "tavrin #3 CTRIM(C:13) -> C:9 (T us)",
                                        }));
}

TEST_F(TraceLines, ArgumentsBeyondTheEighthAreCounted) {
    // The handler raises the count to 11 while it runs, and the line still shows an empty list.
    auto lines = probeLines([](tav::ArgBlock* a) { a->count = 11; }, {});
    // The count is read as the call starts, before the handler changes anything.
    EXPECT_EQ(lines, std::vector<std::string>{"tavrin #1 handler 0xADDR() -> no result (T us)"});

    // The bridge host lets the test set the count in the raw block before the call. With 11
    // arguments the line lists eight types and ends in "+3".
    tavtest::BridgeHost host;
    host.attach();
    host.args()->count = 11;
    // Only the eight records that may be listed are given a type. The first is byte 1, which is
    // unprintable and must appear as \x01.
    for (int k = 0; k < 8; ++k) host.args()->arg(k + 1).type = static_cast<char>(k == 0 ? 1 : 'I');
    CapturedLines captured;
    host.request(tav::RequestCallHandler, 0, 0, reinterpret_cast<void*>(&tav::MYTEST));
    EXPECT_EQ(Masked(captured.lines()),
              std::vector<std::string>{"tavrin #1 MYTEST(\\x01, I, I, I, I, I, I, I, +3) -> I 0 (T us)"});
}

void TAV_FASTCALL RaiseNine(tav::ArgBlock*) { tav::RaiseError(9); }
// Asks for a service halfway, which gives a test's host the chance to step in. The 42 is returned
// only if that service comes back normally.
void TAV_FASTCALL AskWindow(tav::ArgBlock*) {
    tav::CallService(tav::ServiceGetCurrentWindow, 0);
    tav::ReturnInteger(42);
}

// A host service that runs another command meanwhile: the inner call's line comes first,
// whole, naming the call it ran within; the outer call's line is unchanged by it.
TEST(TraceNesting, AnInnerCallGivesItsOwnLine) {
    struct Case {
        const char* what;
        tav::CommandHandler inner;
        const char* innerLine;
    };
    // The inner call ends once with a result and once with an error. In both cases the outer line
    // must still report 42 and no error.
    const Case cases[] = {
        {"a result", &tav::MYTEST, "tavrin #2 (within #1) MYTEST(Y) -> I 6789 (T us)"},
        {"an error", &RaiseNine, "tavrin #2 (within #1) handler 0xADDR(Y) -> error 9 (T us)"},
    };
    for (const Case& c : cases) {
        tavtest::BridgeHost host;
        host.attach();
        // Reacts to the window question alone. Other services, such as a result being handed over,
        // pass by, so the inner call does not start a further one.
        host.onService = [&](tav::ServiceCall& s) {
            if (s.code != tav::ServiceGetCurrentWindow) return;
            // Room for the call and one 36-byte argument record behind it, zeroed and aligned for
            // the 8-byte fields.
            alignas(8) uint8_t inner[sizeof(tav::HostCall) + 36] = {};
            auto* call = reinterpret_cast<tav::HostCall*>(inner);
            call->request = tav::RequestCallHandler;
            call->target = reinterpret_cast<void*>(c.inner);
            call->argBlock.count = 1;
            call->argBlock.arg(1).value.type = 'Y';
            call->argBlock.arg(1).value.currencyValue = -123456789;
            // Enters the library again while the outer call is still waiting for its service, on
            // the same thread.
            DispatchAPI(call);
        };
        CapturedLines captured;
        host.request(tav::RequestCallHandler, 0, 0, reinterpret_cast<void*>(&AskWindow));
        // A line is written when its call ends, so the inner one comes first although its number
        // is higher.
        EXPECT_EQ(Masked(captured.lines()),
                  (std::vector<std::string>{c.innerLine, "tavrin #1 handler 0xADDR() -> I 42 (T us)"}))
            << c.what;
    }
}

// The host may end any service with an error of its own: the call unwinds with it.
TEST(TraceErrors, AnErrorTheHostRaisesIsNamedAsTheHosts) {
    tavtest::BridgeHost host;
    host.attach();
    // The host turns the service record into a raise by changing its code on the way back, with
    // the error number in param0. AskWindow then does not reach its return of 42, and the line
    // adds "from the host", which an error raised by the handler itself does not get.
    host.onService = [](tav::ServiceCall& s) {
        s.param0 = 77;
        s.code = tav::ServiceRaiseError;
    };
    CapturedLines captured;
    host.request(tav::RequestCallHandler, 0, 0, reinterpret_cast<void*>(&AskWindow));
    EXPECT_EQ(Masked(captured.lines()),
              std::vector<std::string>{"tavrin #1 handler 0xADDR() -> error 77 from the host (T us)"});
}

// A thrown int is neither a result nor a raised error, so the line can say no more than that the
// call was unwound.
void TAV_FASTCALL Throws(tav::ArgBlock*) { throw 5; }

TEST(TraceErrors, AnyOtherUnwindingIsSaidToo) {
    tavtest::BridgeHost host;
    host.attach();
    CapturedLines captured;
    host.request(tav::RequestCallHandler, 0, 0, reinterpret_cast<void*>(&Throws));
    EXPECT_EQ(Masked(captured.lines()), std::vector<std::string>{"tavrin #1 handler 0xADDR() -> unwound (T us)"});
}

// Neither the key, nor the text, nor the enciphered text shows in a line: only types and
// lengths. Any three bytes in a row of them would be a leak.
TEST_F(TraceLines, CipherLinesHoldNeitherKeyNorText) {
    const std::string key = "Qz9#kVw";
    const std::string text = "xyzzy plugh fee fie";
    // The second call gets its text by reference, so both ways of passing a secret are covered. By
    // reference the line shows R without a length.
    rt.variables().assign("s", Value::Text(text));
    CapturedLines captured;
    auto byValue = rt.call("ENCRYPT", {Value::Text(text), Value::Text(key)});
    auto inVariable = rt.call("DECRYPT", {VariableArg{"s"}, Value::Text(key)});
    // Kept unmasked: the search below has to see the lines as they were written, not after parts
    // of them were replaced.
    const std::vector<std::string> lines = captured.lines();
    // The two commands share their handler, so a line names both.
    ASSERT_EQ(Masked(lines), (std::vector<std::string>{
                                 "tavrin #1 ENCRYPT/DECRYPT(C:19, C:7) -> C:19 (T us)",
                                 "tavrin #2 ENCRYPT/DECRYPT(R, C:7) -> C:19 (T us)",
                             }));
    // Both results count as secrets too. The 19-byte text yields 17 overlapping pieces of three
    // bytes and the 7-byte key yields 5, and none of them may occur in either line.
    const std::string secrets[] = {key, text, byValue.value.text, inVariable.value.text};
    for (const std::string& line : lines)
        for (const std::string& secret : secrets)
            for (size_t i = 0; i + 3 <= secret.size(); ++i)
                EXPECT_EQ(line.find(secret.substr(i, 3)), std::string::npos)
                    << "\"" << secret.substr(i, 3) << "\" of a secret in: " << line;
}

// --- refusal lines ------------------------------------------------------------------

TEST_F(TraceLines, ARefusalLineNamesTheCallWhatItWasGivenAndTheSystemsReason) {
    // Longer than the 200 bytes a quoted text may take in a line.
    const std::string longName(300, 'n');
    // A null line marks the case whose expected text is put together in the loop.
    struct Case {
        const char* what;
        DWORD lastError;
        std::function<bool()> refusal;
        const char* line;
    };
    // The cases cover each kind of detail, alone or combined, and the escaping. A quote, a newline
    // and a byte above ASCII become \x22, \x0a and \xe9. A backslash stays as it is except before
    // an x, where it becomes \x5c, so a path such as C:\data\xampp cannot be read as containing an
    // escape. A code with no message is given by its number alone.
    const Case cases[] = {
        {"no details", ERROR_FILE_NOT_FOUND, [] { return TAV_FAILED(true, "OpenFile"); },
         "tavrin #1 handler 0xADDR: OpenFile refused; error 2: File not found."},
        {"a name and sizes", ERROR_WRITE_FAULT,
         [] {
             return TAV_FAILED(true, "WritePrinter", tav::trace::Text("printer", "RawFile"),
                               tav::trace::Number("bytes", 512), tav::trace::Number("written", 0));
         },
         "tavrin #1 handler 0xADDR: WritePrinter refused: printer \"RawFile\", bytes 512, written 0; error 29: Write fault."},
        {"a handle", ERROR_INVALID_WINDOW_HANDLE,
         [] {
             // Handles are printed with eight hex digits, leading zeros included.
             return TAV_FAILED(true, "GetWindowRect", tav::trace::Handle("handle", reinterpret_cast<void*>(0xa10020)));
         },
         "tavrin #1 handler 0xADDR: GetWindowRect refused: handle 0x00a10020; error 1400: Invalid window handle."},
        {"a note", ERROR_SUCCESS, [] { return TAV_FAILED(true, "StartDocA", tav::trace::Note("document")); },
         "tavrin #1 handler 0xADDR: StartDocA refused: document; error 0: Success."},
        {"bytes that would break the line", ERROR_ACCESS_DENIED,
         [] { return TAV_FAILED(true, "OpenFile", tav::trace::Text("file", "a\"b\nd\xe9")); },
         "tavrin #1 handler 0xADDR: OpenFile refused: file \"a\\x22b\\x0ad\\xe9\"; error 5: Access denied."},
        {"a Windows path", ERROR_PATH_NOT_FOUND,
         [] { return TAV_FAILED(true, "OpenFile", tav::trace::Text("file", "C:\\data\\xampp\\a.txt\\")); },
         "tavrin #1 handler 0xADDR: OpenFile refused: file \"C:\\data\\x5cxampp\\a.txt\\\"; error 3: Path not found."},
        {"a long name", ERROR_PATH_NOT_FOUND,
         [&] { return TAV_FAILED(true, "OpenFile", tav::trace::Text("file", longName.c_str())); }, nullptr},
        {"a code without a message", 99999, [] { return TAV_FAILED(true, "GetDIBits"); },
         "tavrin #1 handler 0xADDR: GetDIBits refused; error 99999"},
    };
    for (const Case& c : cases) {
        auto lines = probeLines([&](tav::ArgBlock*) {
            // Set inside the handler, directly before the refusal, since the line takes its reason
            // from the last error at that moment.
            SetLastError(c.lastError);
            EXPECT_TRUE(c.refusal());
        });
        // The refusal is written while the call is still running, so it comes before the call's
        // own line and carries the same number.
        ASSERT_EQ(lines.size(), 2u) << c.what;
        if (c.line != nullptr) {
            EXPECT_EQ(lines[0], c.line) << c.what;
        } else {
            // Of the 300 letters 200 remain, and the dots after the closing quote show that the
            // name was cut.
            EXPECT_EQ(lines[0], "tavrin #1 handler 0xADDR: OpenFile refused: file \"" + std::string(200, 'n') +
                                    "\"...; error 3: Path not found.");
        }
        EXPECT_EQ(lines[1], "tavrin #1 handler 0xADDR() -> no result (T us)") << c.what;
    }
}

TEST_F(TraceLines, ALineTooLongForItsBufferIsCutAndStillEnds) {
    // Each name is below the limit of 200 for one text, but three of them make 570 bytes and
    // overflow the line as a whole.
    const std::string name(190, 'x');
    CapturedLines captured;
    probe([&](tav::ArgBlock*) {
        TAV_FAILED(true, "OpenFile", tav::trace::Text("a", name.c_str()), tav::trace::Text("b", name.c_str()),
                   tav::trace::Text("c", name.c_str()));
    });
    auto lines = Masked(captured.lines());
    // Two separate lines show that the cut one still ended in a newline; without it the call's
    // line would have been joined to it.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_LT(lines[0].size(), 512u);
    EXPECT_EQ(lines[0].substr(lines[0].size() - 4), " ...");
    EXPECT_EQ(lines[1], "tavrin #1 handler 0xADDR() -> no result (T us)");
}

TEST(TraceRefusals, OnlyAFailureWritesALineAndTheConditionPassesThrough) {
    CapturedLines captured;
    SetLastError(ERROR_INVALID_PRINTER_NAME);
    // A condition that does not hold writes nothing and comes back false. The single line expected
    // below therefore belongs to the second check.
    EXPECT_FALSE(TAV_FAILED(1 + 1 == 3, "OpenPrinterA"));
    EXPECT_TRUE(TAV_FAILED(1 + 1 == 2, "OpenPrinterA", tav::trace::Number("tries", 1)));
    // Outside a command call: no number and no command name.
    EXPECT_EQ(captured.lines(),
              std::vector<std::string>{"tavrin - OpenPrinterA refused: tries 1; error 1801: Invalid printer name."});
}

TEST(TraceRefusals, TheDialogsOwnReasonStandsInForTheLastError) {
    PRINTDLGA dialog{};
    // The dialog structure has to state its own size. With PD_RETURNDEFAULT no dialog is shown:
    // the call asks for the default printer, and the test relies on there being none.
    dialog.lStructSize = sizeof dialog;
    dialog.Flags = PD_RETURNDC | PD_RETURNDEFAULT;
    // The last error is set to success, so a reason in the line can only have come from the
    // dialog's own error code.
    SetLastError(ERROR_SUCCESS);
    CapturedLines captured;
    EXPECT_TRUE(
        TAV_FAILED(!PrintDlgA(&dialog), "PrintDlgA", tav::trace::Note("default printer"), tav::trace::DialogError()));
    EXPECT_EQ(captured.lines(),
              std::vector<std::string>{
                  "tavrin - PrintDlgA refused: default printer; dialog error 0x1008 PDERR_NODEFAULTPRN"});
}

// What a command reads of the system's error state after a traced call is what it would
// read without the trace: the refusal line's own calls leave it as the refused call did.
TEST(TraceRefusals, TheSystemsErrorStateIsKept) {
    CapturedLines captured;
    // Both error states get values that the line's own work is unlikely to leave by chance, and
    // both are read back straight after it.
    SetLastError(ERROR_SHARING_VIOLATION);
    errno = EAGAIN;
    TAV_FAILED(true, "OpenFile", tav::trace::Text("file", "x"));
    EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
    EXPECT_EQ(errno, EAGAIN);
    // A code the message lookup fails on leaves its own error behind in the shim.
    SetLastError(4242);
    TAV_FAILED(true, "GetDIBits");
    EXPECT_EQ(GetLastError(), 4242u);
}

// The handler is a plain function without captures, so it reports what it saw through this
// variable.
DWORD seenByHandler = 0;
void TAV_FASTCALL ReadsAndSetsTheLastError(tav::ArgBlock*) {
    seenByHandler = GetLastError();
    errno = ERANGE;
    SetLastError(ERROR_ACCESS_DENIED);
}

TEST(TraceCalls, TheSystemsErrorStatePassesThroughACallUnchanged) {
    tavtest::BridgeHost host;
    host.attach();
    CapturedLines captured;
    // Set after the attach and the start of the capture, both of which make system calls that
    // could change it.
    SetLastError(ERROR_DISK_FULL);
    host.request(tav::RequestCallHandler, 0, 0, reinterpret_cast<void*>(&ReadsAndSetsTheLastError));
    // Three moments are checked: the handler sees the host's value, and after the call both the
    // last error and errno are as the handler left them, although the line was written in between.
    // The count of one at the end shows that a line really was written.
    EXPECT_EQ(seenByHandler, ERROR_DISK_FULL) << "as the host left it";
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED) << "as the handler left it";
    EXPECT_EQ(errno, ERANGE);
    EXPECT_EQ(captured.lines().size(), 1u);
}

// Only command calls have lines: the host's housekeeping requests pass without one.
TEST(TraceCalls, OtherRequestsWriteNothing) {
    tavtest::BridgeHost host;
    // Started before the attach, so that request is covered as well.
    CapturedLines captured;
    host.attach();
    uint32_t block = host.request(tav::RequestAllocBlock, 16, 1);
    host.request(tav::RequestBlockPointer, block);
    host.request(tav::RequestFreeBlock, block);
    uint32_t slot = host.request(tav::RequestAllocSlot, 5);
    host.request(tav::RequestGetSlot, slot);
    host.request(tav::RequestFreeSlot, slot);
    host.request(tav::RequestQueryTable);
    EXPECT_EQ(captured.lines(), std::vector<std::string>{});
}

// --- refusal lines where the commands meet them ----------------------------------------

void ClearNativeFaults() {
    // The faults are settings of the whole process. Left on, they would make the next case or test
    // fail in the wrong place.
    NativeSetAllocationLimit(0);
    NativeFailReadAfter(0);
    NativeFailWriteAfter(0);
    NativeSetSpoolFaults({});
}

TEST(TraceRefusalSites, TheFileAndRawPrintCommandsSayWhichCallRefusedAndWhy) {
    filetest::ScratchFolder folder;
    filetest::InFolder here(folder.path());
    filetest::WriteFile("a.txt", "abc");
    filetest::WriteFile("b.txt", "xy");
    NativeAddPrinter("Office", folder.path());
    // Each case sets one fault, names the call that must be blamed and gives the command's result.
    // The allocation limits sit just below the need: 2047 against a working block of 2048, and
    // room for the five letters of "a.txt" where name, terminator and 2-byte header take 5 + 1 + 2
    // = 8.
    struct Case {
        const char* what;
        std::function<void()> fault;
        const char* command;
        const char* first;
        const char* line;
        int32_t result;
    };
    // clang-format off
    const Case cases[] = {
        {"no working block", [] { NativeSetAllocationLimit(2047); }, "ADDFILEA2B", "a.txt",
         "ADDFILEA2B: GlobalAlloc refused: bytes 2048; error 8: Not enough memory.", -3},
        {"no room for a name's terminator", [] { NativeSetAllocationLimit(5 + tav::BlockHeaderSize); }, "ADDFILEA2B",
         "a.txt", "ADDFILEA2B: GlobalReAlloc refused: bytes 8; error 8: Not enough memory.", -3},
        {"a missing file", [] {}, "ADDFILEA2B", "none.txt",
         "ADDFILEA2B: OpenFile refused: file \"none.txt\", to read, in the current folder; error 2: File not found.", -4},
        {"a read fails", [] { NativeFailReadAfter(1); }, "ADDFILEA2B", "a.txt",
         "ADDFILEA2B: _lread refused: file \"a.txt\", bytes 2048; error 30: Read fault.", -6},
        {"a write fails", [] { NativeFailWriteAfter(1); }, "ADDFILEA2B", "a.txt",
         "ADDFILEA2B: _lwrite refused: file \"b.txt\", bytes 3; error 29: Write fault.", -7},
        {"an unknown printer", [] {}, "PRINTFILE", "Nobody",
         "PRINTFILE: OpenPrinterA refused: printer \"Nobody\"; error 1801: Invalid printer name.", -4},
        {"the document refused", [] { NativeSetSpoolFaults({true, 0, 0, false}); }, "PRINTFILE", "Office",
         "PRINTFILE: StartDocPrinterA refused: printer \"Office\", document \"Binary File\", data type \"RAW\"; "
         "error 31: General failure.",
         -6},
        {"a write refused", [] { NativeSetSpoolFaults({false, 1, 0, false}); }, "PRINTFILE", "Office",
         "PRINTFILE: WritePrinter refused: bytes 3, written 0; error 31: General failure.", -6},
        {"a write cut short", [] { NativeSetSpoolFaults({false, 0, 1, false}); }, "PRINTFILE", "Office",
         "PRINTFILE: WritePrinter refused: bytes 3, written 2; error 0: Success.", -6},
        {"the end refused", [] { NativeSetSpoolFaults({false, 0, 0, true}); }, "PRINTFILE", "Office",
         "PRINTFILE: EndDocPrinter refused: printer \"Office\"; error 31: General failure.", -6},
    };
    // clang-format on
    for (const Case& c : cases) {
        // A new runtime for each case, created before the fault is set so that its own start-up
        // does not meet it.
        tavhost::Runtime rt{&DispatchAPI};
        const std::string first = c.first;
        // PRINTFILE takes a printer and then the file, ADDFILEA2B two files. Both choices have
        // five letters, which is why the expected line can hold a fixed C:5.
        const std::string second = std::string(c.command) == "PRINTFILE" ? "a.txt" : "b.txt";
        // A write cut short sets no error of its own, and its line is expected to say error 0, so
        // nothing older may be left here.
        SetLastError(ERROR_SUCCESS);
        c.fault();
        CapturedLines captured;
        const tavhost::CallResult r = rt.call(c.command, {Value::Text(first), Value::Text(second)});
        // Cleared right after the call, so the checks that follow run without faults.
        ClearNativeFaults();
        // Built from the case: "none.txt" with result -4 gives "ADDFILEA2B(C:8, C:5) -> I -4".
        const std::string callLine = "tavrin #1 " + std::string(c.command) + "(C:" + std::to_string(first.size()) +
                                     ", C:5) -> I " + std::to_string(c.result) + " (T us)";
        EXPECT_EQ(Masked(captured.lines()), (std::vector<std::string>{"tavrin #1 " + std::string(c.line), callLine}))
            << c.what;
        EXPECT_EQ(r.value.integer, c.result) << c.what;
    }
    NativeRemovePrinters();
}

// The bitmap file's writer, outside any command: the call that refused, with the file's name and
// the sizes, for the file and each of its two writes.
TEST(TraceRefusalSites, TheBitmapFileSaysWhichCallRefused) {
    filetest::ScratchFolder folder;
    filetest::InFolder here(folder.path());
    // One pixel of 24 bits: a 40-byte header and one row padded to 4 bytes make the 44 bytes of
    // the second write. The file header before it takes 14.
    HGLOBAL dib = tavtest::PackedDib(tavtest::InfoHeader(1, 1, 24));
    ASSERT_NE(dib, nullptr);
    // nth says which WriteFile fails, 0 for none, and kept how many bytes it still writes. The
    // first case needs no fault because its folder does not exist.
    struct Case {
        const char* what;
        const char* name;
        int nth;
        DWORD kept;
        const char* line;
    };
    const Case cases[] = {
        {"no such folder", "none/x.bmp", 0, 0,
         "tavrin - CreateFileA refused: file \"none/x.bmp\"; error 2: File not found."},
        {"the file header refused", "x.bmp", 1, 0,
         "tavrin - WriteFile refused: file \"x.bmp\", bytes 14, written 0; error 112: Disk full."},
        {"the file header cut short", "x.bmp", 1, 6,
         "tavrin - WriteFile refused: file \"x.bmp\", bytes 14, written 6; error 112: Disk full."},
        {"the picture refused", "x.bmp", 2, 0,
         "tavrin - WriteFile refused: file \"x.bmp\", bytes 44, written 0; error 112: Disk full."},
    };
    for (const Case& c : cases) {
        NativeFailWriteFileAfter(c.nth, c.kept);
        CapturedLines captured;
        EXPECT_EQ(tav::WriteBitmapFile(dib, c.name), tav::BitmapNotWritten) << c.what;
        // Switched off before the lines are read and compared.
        NativeFailWriteFileAfter(0);
        EXPECT_EQ(captured.lines(), std::vector<std::string>{c.line}) << c.what;
    }
    GlobalFree(dib);
}

// The print job on the native test printer: each refusing call where it refused, with the
// printer's names.
TEST(TraceRefusalSites, ThePrintJobSaysWhichCallRefused) {
    const BITMAPINFOHEADER header = tavtest::InfoHeader(80, 60, 24);
    // A row of 80 pixels at 24 bits takes 240 bytes, so 60 rows make 14400. The bytes' value plays
    // no part in the lines.
    std::vector<uint8_t> pixels(tav::DibRowBytes(80, 24) * 60, 0x5A);
    // From 400 to 2000 across and 1050 to 2250 down, which gives the width 1600 and height 1200
    // named in the line for a refused picture.
    const RECT place{400, 1050, 2000, 2250};
    // The fault is set on the printer object. A 1 in a page or picture fault picks the first such
    // call, and with a single copy there is no later one.
    struct Case {
        const char* what;
        std::function<void(NativePrinter&)> fault;
        std::vector<std::string> lines;
    };
    // clang-format off
    const Case cases[] = {
        {"the document", [](NativePrinter& p) { p.failStartDoc = true; },
         {"tavrin - StartDocA refused: document \"ScreenPrint\", printer \"Fake Printer\", port \"FAKE:\"; error 0: "
          "Success."}},
        {"a page", [](NativePrinter& p) { p.failStartPage = 1; },
         {"tavrin - StartPage refused: copy 1; error 0: Success."}},
        {"the picture", [](NativePrinter& p) { p.failStretch = 1; },
         {"tavrin - StretchDIBits refused: width 1600, height 1200; error 0: Success."}},
        {"a page's end", [](NativePrinter& p) { p.failEndPage = 1; },
         {"tavrin - EndPage refused: copy 1; error 0: Success."}},
        {"the end", [](NativePrinter& p) { p.failEndDoc = true; },
         {"tavrin - EndDoc refused: printer \"Fake Printer\"; error 0: Success."}},
    };
    // clang-format on
    for (const Case& c : cases) {
        NativePrinter printer;
        c.fault(printer);
        // Installed before SelectPrinter, which has to find it, and already carrying its fault.
        NativeInstallPrinter(&printer);
        HDC dc = tav::SelectPrinter(0);
        ASSERT_NE(dc, nullptr);
        // The printer's faults set no last error, so clearing it here makes every line end in
        // "error 0: Success."
        SetLastError(ERROR_SUCCESS);
        CapturedLines captured;
        // Any result other than 0 counts as failure here; which call failed is told by the line
        // alone.
        EXPECT_NE(tav::PrintDibPages(dc, &header, pixels.data(), place, 1), 0) << c.what;
        EXPECT_EQ(captured.lines(), c.lines) << c.what;
        // The device context goes first, while its printer is still installed. The printer is then
        // uninstalled because it is local to this turn of the loop, and the pointer to it would
        // otherwise outlive it.
        DeleteDC(dc);
        NativeInstallPrinter(nullptr);
    }
}

}  // namespace
