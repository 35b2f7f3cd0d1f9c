// TAVRIN, OPENDC and CLOSEDC through the bridge, with a host that keeps a small list of
// windows. The native machine has no display: what is tested here is the commands'
// arguments, window choice, the host conversation, and the printer slot; the pictures
// themselves are tested under Wine.
#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "bridge/commands.h"
#include "bridge/handles.h"
#include "bridge/services.h"
#include "bridge_host.h"
#include "handle_probe.h"
#include "platform/win32.h"
#include "print/printer.h"

using namespace tav;
using tavtest::BridgeHost;
using tavtest::HandleSize;

namespace {

struct Window {
    uint32_t number;
    std::string title;
};

// Plays the host for one command at a time. A test fills in the arguments and the answers it
// wants, run() calls the handler, and serve() answers each service from the fields below while
// noting what was asked. The tests then compare those notes with the conversation they expect.
class PrintHost : public BridgeHost {
public:
    PrintHost() : BridgeHost(16) {
        attach();
        onService = [this](ServiceCall& c) { serve(c); };
    }
    // The installed printer belongs to the whole process, and several tests count on there being
    // none, so it must not outlast its host.
    ~PrintHost() { NativeInstallPrinter(nullptr); }

    // Front to back; the front window is the current one.
    std::vector<Window> windows = {{3, "Report"}, {1, "Command"}, {2, "tavhost"}};
    // Stays empty when the command returns nothing, be it by design or because an error ended it.
    std::optional<HostValue> result;
    std::vector<std::string> lookups;                    // titles asked of service 113 ("(main)" for the main window)
    std::vector<std::pair<uint32_t, uint32_t>> actions;  // service 43: window, action
    HostValue variable = IntegerValue(77);               // what service 30 loads
    std::optional<HostValue> stored;
    int32_t loadAnswer = 0;
    int32_t storeAnswer = 0;
    int32_t raiseFromService = 0;  // this service raises error 99

    // Arguments are numbered from 1. The values are copied as they are, so a text's block is
    // shared with the test, which has to free it.
    void setArgs(std::initializer_list<HostValue> values) {
        args()->count = static_cast<int16_t>(values.size());
        int k = 0;
        for (const HostValue& v : values) args()->arg(++k).value = v;
    }
    // Call this after setArgs, which sets the count and would overwrite the record. A `where` of 0
    // makes it a variable and not a table field.
    void setRef(int n) {
        HostRef r{};
        r.type = 'R';
        r.where = 0;
        args()->arg(n).ref = r;
    }
    // The block is exactly as long as the text and has no terminator, so a command that needs a C
    // string must grow it first. The caller frees it.
    HostValue text(const char* s) {
        HostValue v = ZeroValue();
        v.type = 'C';
        v.length = static_cast<uint32_t>(std::strlen(s));
        v.handle = AllocHandle(v.length, 1);
        std::memcpy(HandlePointer(v.handle), s, v.length);
        return v;
    }
    static HostValue integer(int32_t i) { return IntegerValue(i); }
    static HostValue real(double d) {
        HostValue v = ZeroValue();
        v.type = 'N';
        v.width = 10;
        v.length = 2;
        v.realValue = d;
        return v;
    }

    // Sends the handler through the bridge's request, as a host does. INT32_MIN stands for "no
    // integer was returned". Only result and services are cleared: lookups, actions and stored
    // pile up over several runs on one host.
    int32_t run(CommandHandler handler) {
        result.reset();
        services.clear();
        request(RequestCallHandler, 0, 0, reinterpret_cast<void*>(handler));
        return result && result->type == 'I' ? result->intValue : INT32_MIN;
    }
    std::vector<int32_t> codes() const {
        std::vector<int32_t> c;
        for (const ServiceCall& s : services) c.push_back(s.code);
        return c;
    }
    // Counts the slots that hold a block, starting at 1. Tests compare the count before and after
    // a command to find blocks it did not free.
    int blocksInUse() {
        int n = 0;
        for (uint32_t i = 1; i < handles()->capacity; ++i) n += handles()->block(i) != 0;
        return n;
    }

private:
    template <typename T>
    static T* at(uint32_t address) {
        // Services pass addresses in 32-bit parameters, so this works only for objects that lie in
        // the low 4 GiB of the address space.
        return reinterpret_cast<T*>(static_cast<uintptr_t>(address));
    }
    const Window* find(uint32_t number) const {
        for (const Window& w : windows)
            if (w.number == number) return &w;
        return nullptr;
    }
    void toFront(uint32_t number, bool front) {
        for (size_t i = 0; i < windows.size(); ++i)
            if (windows[i].number == number) {
                // The window is copied first because erase destroys the element, and the loop is
                // left at once because the indexes have shifted.
                Window w = windows[i];
                windows.erase(windows.begin() + static_cast<ptrdiff_t>(i));
                if (front) windows.insert(windows.begin(), w);
                else windows.push_back(w);
                return;
            }
    }

    // Answers go back in param0, which also brought the first parameter, so each case reads its
    // question before it writes there.
    void serve(ServiceCall& c) {
        if (c.code == raiseFromService) {
            // Handing the call back with its code changed is how this host reports an error in
            // place of an answer; the command then ends without a result.
            c.code = ServiceRaiseError;
            return;
        }
        switch (c.code) {
        case ServiceReturnValue: result = *at<HostValue>(c.param0); break;
        case ServiceGetCurrentWindow: c.param0 = windows.empty() ? 0 : windows.front().number; break;
        case ServiceGetWindowTitle: {
            const Window* w = find(c.param0);
            // An unknown window gets an empty title, and a long one is cut to the buffer.
            std::snprintf(at<char>(c.param1), TitleBufferSize, "%s", w ? w->title.c_str() : "");
            break;
        }
        case ServiceWindowCommand:
            actions.emplace_back(c.param0, c.param1);
            // The list is really reordered, so the next question for the current window gets
            // another answer, as it would from a host with windows on a screen.
            if (c.param1 == ActionSendBehind) toFront(c.param0, false);
            if (c.param1 == ActionSelect) toFront(c.param0, true);
            break;
        case ServiceLookupWindow: {
            // With param1 at 1 the main window is wanted and param0 is not read as a title. Its
            // number is fixed at 2, the "tavhost" window.
            if (c.param1 == 1) {
                lookups.push_back("(main)");
                c.param0 = 2;
                break;
            }
            std::string title = at<char>(c.param0);
            lookups.push_back(title);
            c.param0 = 0;
            for (const Window& w : windows)
                if (w.title == title) c.param0 = w.number;
            break;
        }
        // The handle is invented from the number: window 3 gives 0x10003. It only has to differ
        // from 0, the answer for an unknown window, since no such window exists on the native
        // machine.
        case ServiceGetSystemWindow: c.param0 = find(c.param0) ? 0x10000 + c.param0 : 0; break;
        case ServiceLoadReference:
            // A refused load leaves the caller's value untouched, so there is no block to free.
            if (loadAnswer < 0) {
                c.param0 = static_cast<uint32_t>(loadAnswer);
                break;
            }
            *at<HostValue>(c.param1) = variable;
            if (variable.type == 'C' || variable.type == 'V') {
                // The loaded copy is a new block, which the command owns.
                HostValue* v = at<HostValue>(c.param1);
                // A block made for every load lets blocksInUse show a command that forgets to free
                // it.
                v->handle = AllocHandle(variable.length, 1);
            }
            c.param0 = 0;
            break;
        case ServiceStoreReference:
            // Noted before the answer is given, so a store that is then refused can still be seen.
            stored = *at<HostValue>(c.param1);
            c.param0 = static_cast<uint32_t>(storeAnswer);
            break;
        default: break;
        }
    }
};

// --- TAVRIN: arguments -----------------------------------------------------------------

TEST(Tavrin, ArgumentErrorsTouchNoWindow) {
    struct Case {
        const char* what;
        std::vector<HostValue> args;
    };
    PrintHost host;
    // One text block serves every case of type V. Its contents do not matter, because the type
    // alone must get it refused.
    HostValue v = host.text("x");
    v.type = 'V';
    // 1001 and -10 lie one outside the accepted copies, -9 to 1000. The arguments are window
    // choice, a second one that is the title when the choice is 2, copies, enlargement and file
    // name. Each case breaks one of them and keeps those before it valid.
    const Case cases[] = {
        {"copies 1001", {PrintHost::integer(1), PrintHost::integer(0), PrintHost::integer(1001)}},
        {"copies -10", {PrintHost::integer(1), PrintHost::integer(0), PrintHost::integer(-10)}},
        {"copies as a number", {PrintHost::integer(1), PrintHost::integer(0), PrintHost::real(1)}},
        {"enlargement as an integer",
         {PrintHost::integer(1), PrintHost::integer(0), PrintHost::integer(1), PrintHost::integer(2)}},
        {"file name of type V",
         {PrintHost::integer(1), PrintHost::integer(0), PrintHost::integer(0), PrintHost::real(0), v}},
        {"file name as a number",
         {PrintHost::integer(1), PrintHost::integer(0), PrintHost::integer(0), PrintHost::real(0),
          PrintHost::integer(5)}},
        {"window choice 3", {PrintHost::integer(3)}},
        {"window choice -5", {PrintHost::integer(-5)}},
        {"window choice 2 without a title", {PrintHost::integer(2)}},
        {"window choice 2 with a number for a title", {PrintHost::integer(2), PrintHost::integer(7)}},
        {"window choice 2 with a title of type V", {PrintHost::integer(2), v}},
    };
    for (const Case& c : cases) {
        // Done by hand because setArgs takes only a braced list. The count matters: records left
        // from a longer case stay in the block and are ignored.
        host.args()->count = static_cast<int16_t>(c.args.size());
        for (size_t k = 0; k < c.args.size(); ++k) host.args()->arg(static_cast<int>(k) + 1).value = c.args[k];
        EXPECT_EQ(host.run(TAVRIN), 1) << c.what;
        // The result is the only service called, so all arguments are checked before the host is
        // asked for anything.
        EXPECT_EQ(host.codes(), std::vector<int32_t>{ServiceReturnValue}) << c.what;
        EXPECT_EQ(host.result->width, 10) << c.what;
    }
    FreeHandle(v.handle);
}

TEST(Tavrin, CopiesAtTheEdgesOfTheirRangeAreAccepted) {
    PrintHost host;
    // Result 4 comes from the missing printer, a step reached only when the arguments have passed.
    // A refused count would give 1.
    for (int32_t copies : {-9, 1000}) {
        host.setArgs({PrintHost::integer(0), PrintHost::integer(0), PrintHost::integer(copies)});
        EXPECT_EQ(host.run(TAVRIN), 4) << copies << ": no printer on this machine";
    }
}

TEST(Tavrin, WindowChoiceOfAnotherTypeIsTheWholeScreen) {
    PrintHost host;
    // Neither a number nor a text is an integer, so the first argument is not taken as a choice.
    // The text "1" is not converted either.
    for (HostValue first : {PrintHost::real(1.5), host.text("1")}) {
        host.setArgs({first});
        EXPECT_EQ(host.run(TAVRIN), 4) << first.type;
        EXPECT_EQ(host.codes(), std::vector<int32_t>{ServiceReturnValue}) << "no window was asked for";
        if (first.type == 'C') FreeHandle(first.handle);
    }
    // The text's record is still there, but a count of 0 keeps the command from looking at it.
    host.args()->count = 0;
    EXPECT_EQ(host.run(TAVRIN), 4) << "no arguments";
}

// --- TAVRIN: windows -------------------------------------------------------------------

TEST(Tavrin, WindowChoicesAskTheHostForTheirWindow) {
    struct Case {
        int32_t choice;
        const char* lookup;
        uint32_t window;  // the window whose system handle is asked for; 0 none
    };
    // The list has no window called Debug or Trace, so those lookups answer 0 and the command must
    // stop before it asks for a system handle.
    const Case cases[] = {
        {-1, "(main)", 2},
        {-2, "Command", 1},
        {-3, "Debug", 0},
        {-4, "Trace", 0},
    };
    for (const Case& c : cases) {
        PrintHost host;
        host.setArgs({PrintHost::integer(c.choice)});
        // The native machine knows no window handle: a window found still ends in 2.
        EXPECT_EQ(host.run(TAVRIN), 2) << c.choice;
        EXPECT_EQ(host.lookups, std::vector<std::string>{c.lookup}) << c.choice;
        bool askedHandle = false;
        for (const ServiceCall& s : host.services)
            if (s.code == ServiceGetSystemWindow) askedHandle = s.param0 == c.window;
        EXPECT_EQ(askedHandle, c.window != 0) << c.choice;
    }
}

TEST(Tavrin, WindowByTitle) {
    PrintHost host;
    HostValue title = host.text("Report");
    host.setArgs({PrintHost::integer(2), title});
    EXPECT_EQ(host.run(TAVRIN), 2);
    EXPECT_EQ(host.lookups, std::vector<std::string>{"Report"});
    EXPECT_EQ(host.codes(), (std::vector<int32_t>{ServiceLookupWindow, ServiceGetSystemWindow, ServiceReturnValue}));
    // "Report" has 6 bytes; the command grew the block to 7 and left it so. The block is still the
    // test's, unlocked and to be freed below.
    EXPECT_EQ(HandleSize(title.handle), 7u) << "the title keeps its terminator";
    EXPECT_EQ(tavtest::LockCount(title.handle), 0u);

    HostValue unknown = host.text("Nobody");
    host.setArgs({PrintHost::integer(2), unknown});
    EXPECT_EQ(host.run(TAVRIN), 2);
    // The lookup answered 0, so no system handle is asked for.
    EXPECT_EQ(host.codes(), (std::vector<int32_t>{ServiceLookupWindow, ServiceReturnValue}));

    HostValue empty = host.text("");
    host.setArgs({PrintHost::integer(2), empty});
    EXPECT_EQ(host.run(TAVRIN), 2);
    EXPECT_EQ(host.codes(), std::vector<int32_t>{ServiceReturnValue}) << "an empty title is no window, unasked";
    for (MemHandle h : {title.handle, unknown.handle, empty.handle}) FreeHandle(h);
}

// A title or file name whose block cannot grow for its terminator is result 3, before any
// window is asked for, and the block stays as it was.
TEST(Tavrin, ANameThatCannotBeTerminatedIsResult3) {
    struct Case {
        const char* what;
        const char* name;
        int position;  // the argument that holds the name
    };
    for (const Case& c : {Case{"the title", "Report", 2}, Case{"the file name", "report.bmp", 5}}) {
        PrintHost host;
        HostValue name = host.text(c.name);
        if (c.position == 2) host.setArgs({PrintHost::integer(2), name});
        else
            host.setArgs(
                {PrintHost::integer(1), PrintHost::integer(0), PrintHost::integer(0), PrintHost::real(0), name});
        // Set only after the texts exist, since they are longer than 4 bytes themselves. Growing
        // "Report" from 6 to 7 or "report.bmp" from 10 to 11 then fails.
        NativeSetAllocationLimit(4);
        EXPECT_EQ(host.run(TAVRIN), 3) << c.what;
        // Lifted before the checks so that nothing else in the process runs into it.
        NativeSetAllocationLimit(0);
        EXPECT_TRUE(host.lookups.empty()) << c.what;
        EXPECT_EQ(host.codes(), std::vector<int32_t>{ServiceReturnValue}) << c.what << ": no window was asked for";
        EXPECT_EQ(HandleSize(name.handle), std::strlen(c.name)) << c.what << ": the name's block as it was";
        FreeHandle(name.handle);
    }
}

TEST(Tavrin, CurrentWindowStepsPastTheCommandWindowAndSelectsItAgain) {
    PrintHost host;
    // Window 1 is in front and bears the title that must not be captured. Sent behind, it leaves
    // 3, 2, 1, so the second question gives window 3. Selecting 1 afterwards makes the order 1, 3,
    // 2.
    host.windows = {{1, "Command"}, {3, "Report"}, {2, "tavhost"}};
    host.setArgs({PrintHost::integer(1)});
    EXPECT_EQ(host.run(TAVRIN), 2);
    EXPECT_EQ(host.codes(), (std::vector<int32_t>{ServiceGetCurrentWindow, ServiceGetWindowTitle, ServiceWindowCommand,
                                                  ServiceGetCurrentWindow, ServiceGetSystemWindow, ServiceWindowCommand,
                                                  ServiceReturnValue}));
    EXPECT_EQ(host.services[4].param0, 3u) << "the next window is the one measured";
    using Action = std::pair<uint32_t, uint32_t>;
    EXPECT_EQ(host.actions, (std::vector<Action>{{1, ActionSendBehind}, {1, ActionSelect}}));
    EXPECT_EQ(host.windows.front().number, 1u);
}

TEST(Tavrin, CommandWindowIsSelectedAgainOnEveryResult) {
    using Action = std::pair<uint32_t, uint32_t>;
    {
        // The argument errors come first: the window is not touched at all.
        PrintHost host;
        // 5000 copies are out of range, so result 1 has to come before the window is sent behind;
        // otherwise there would be something to undo.
        host.windows = {{1, "Command"}, {3, "Report"}};
        host.setArgs({PrintHost::integer(1), PrintHost::integer(0), PrintHost::integer(5000)});
        EXPECT_EQ(host.run(TAVRIN), 1);
        EXPECT_TRUE(host.actions.empty());
    }
    {
        // Nothing behind it: the host answers window 0.
        PrintHost host;
        host.windows = {{1, "Command"}};
        host.setArgs({PrintHost::integer(1)});
        // With one window in the list, sending it behind leaves it in front. The wrapper therefore
        // answers 0 once the window has been sent behind. The old function is copied into `inner`
        // before the new one replaces it.
        host.onService = [&host, inner = host.onService](ServiceCall& c) {
            bool second = c.code == ServiceGetCurrentWindow && !host.actions.empty();
            inner(c);
            if (second) c.param0 = 0;
        };
        EXPECT_EQ(host.run(TAVRIN), 2);
        // The window is selected again although the command failed in between.
        EXPECT_EQ(host.actions, (std::vector<Action>{{1, ActionSendBehind}, {1, ActionSelect}}));
    }
}

TEST(Tavrin, TitleIsComparedExactly) {
    // Another case, a trailing blank, a longer word and an empty title all differ from "Command",
    // so none of these windows is stepped past.
    for (const char* title : {"command", "Command ", "Commander", ""}) {
        PrintHost host;
        host.windows = {{1, title}, {3, "Report"}};
        host.setArgs({PrintHost::integer(1)});
        EXPECT_EQ(host.run(TAVRIN), 2) << title;
        EXPECT_TRUE(host.actions.empty()) << title;
        // The conversation is current window, title, system handle, so index 2 is the handle
        // request, and it names the same window 1.
        EXPECT_EQ(host.services[2].param0, 1u) << title << ": the current window itself is measured";
    }
}

TEST(Tavrin, NoCurrentWindowIsResult2) {
    PrintHost host;
    // Without windows the host answers 0, which is no window to measure.
    host.windows.clear();
    host.setArgs({PrintHost::integer(1)});
    EXPECT_EQ(host.run(TAVRIN), 2);
}

TEST(Tavrin, HostErrorDuringTheCommandLeavesNothingBehind) {
    PrintHost host;
    // The error strikes when the command has already taken up the title and the file name, so
    // locks or blocks it held at that moment would be left behind if they were not released on the
    // way out.
    host.raiseFromService = ServiceLookupWindow;
    // Counted before the two texts are made, so the final count is equal only when they and
    // everything the command allocated are gone.
    int before = host.blocksInUse();
    HostValue title = host.text("Report");
    HostValue file = host.text("out.bmp");
    host.setArgs({PrintHost::integer(2), title, PrintHost::integer(0), PrintHost::real(0), file});
    EXPECT_EQ(host.run(TAVRIN), INT32_MIN) << "the error ends the command without a result";
    EXPECT_EQ(tavtest::LockCount(title.handle), 0u);
    EXPECT_EQ(tavtest::LockCount(file.handle), 0u);
    EXPECT_EQ(PrinterContext, nullptr);
    FreeHandle(title.handle);
    FreeHandle(file.handle);
    EXPECT_EQ(host.blocksInUse(), before);
}

// --- TAVRIN: printer and file ----------------------------------------------------------

TEST(Tavrin, NegativeCopiesOnlyOpenAndCloseTheDefaultPrinter) {
    PrintHost host;
    host.setArgs({PrintHost::integer(0), PrintHost::integer(0), PrintHost::integer(-1)});
    // The first run has no printer to open. The second uses the same arguments with one installed,
    // and the log shows it opened and deleted with no print job between.
    EXPECT_EQ(host.run(TAVRIN), 4) << "no printer";
    NativePrinter printer;
    NativeInstallPrinter(&printer);
    EXPECT_EQ(host.run(TAVRIN), 0);
    EXPECT_STREQ(NativePrinterLog(), "PrintDlgA flags 0x500\nDeleteDC\n");
    EXPECT_EQ(PrinterContext, nullptr);
    EXPECT_EQ(NativeOpenPrinterContexts(), 0);
}

TEST(Tavrin, PrinterWithoutAPageIsResult4) {
    PrintHost host;
    // A width or height of 0 or less is no page. The context had to be opened to learn that, so it
    // must be closed again.
    for (auto [w, h] : {std::pair{0, 3300}, std::pair{2400, 0}, std::pair{-1, -1}}) {
        NativePrinter printer;
        printer.pageWidth = w;
        printer.pageHeight = h;
        NativeInstallPrinter(&printer);
        host.setArgs({PrintHost::integer(0)});
        EXPECT_EQ(host.run(TAVRIN), 4) << w << " x " << h;
        EXPECT_EQ(NativeOpenPrinterContexts(), 0);
    }
}

TEST(Tavrin, ScreenThatCannotBeTakenIsResult3AndClosesThePrinter) {
    PrintHost host;
    NativePrinter printer;
    NativeInstallPrinter(&printer);
    HostValue file = host.text("shot.bmp");
    // The printer is opened before the picture is taken, and the native machine has no screen to
    // take it from. The log must show the context deleted and no job started.
    host.setArgs({PrintHost::integer(0), PrintHost::integer(0), PrintHost::integer(2), PrintHost::real(1.5), file});
    EXPECT_EQ(host.run(TAVRIN), 3);
    EXPECT_EQ(NativeOpenPrinterContexts(), 0);
    EXPECT_EQ(PrinterContext, nullptr);
    EXPECT_EQ(tavtest::LockCount(file.handle), 0u);
    EXPECT_STREQ(NativePrinterLog(), "PrintDlgA flags 0x500\nDeleteDC\n") << "no job without a picture";

    // With 0 copies the run is for the file alone, and the missing picture ends it in 3 as well.
    host.setArgs({PrintHost::integer(0), PrintHost::integer(0), PrintHost::integer(0), PrintHost::real(0), file});
    EXPECT_EQ(host.run(TAVRIN), 3) << "the file step";
    EXPECT_EQ(tavtest::LockCount(file.handle), 0u);
    FreeHandle(file.handle);
}

TEST(Tavrin, TavrinEmptiesTheSlotThatOpendcFilled) {
    PrintHost host;
    NativePrinter printer;
    NativeInstallPrinter(&printer);
    host.args()->count = 0;
    host.run(OPENDC);
    ASSERT_NE(PrinterContext, nullptr);
    // Kept aside because TAVRIN clears the slot, which would lose the only handle to this context.
    // The test deletes it itself at the end.
    HDC opened = PrinterContext;
    host.setArgs({PrintHost::integer(0), PrintHost::integer(0), PrintHost::integer(-1)});
    EXPECT_EQ(host.run(TAVRIN), 0);
    EXPECT_EQ(PrinterContext, nullptr);
    EXPECT_EQ(NativeOpenPrinterContexts(), 1) << "the context OPENDC handed out stays valid";
    DeleteDC(opened);
}

// --- OPENDC and CLOSEDC ----------------------------------------------------------------

TEST(Opendc, DefaultPrinterSilentlyAndOnlyInTheLibrary) {
    PrintHost host;
    NativePrinter printer;
    NativeInstallPrinter(&printer);
    host.args()->count = 0;
    // INT32_MIN is run()'s mark for no result, and the empty service list confirms that the host
    // was not called at all.
    EXPECT_EQ(host.run(OPENDC), INT32_MIN) << "OPENDC returns nothing";
    EXPECT_TRUE(host.services.empty());
    EXPECT_NE(PrinterContext, nullptr);
    EXPECT_STREQ(PrinterDeviceName, "Fake Printer");
    EXPECT_STREQ(PrinterPortName, "FAKE:");
    EXPECT_EQ(host.run(CLOSEDC), -1);
    EXPECT_EQ(host.result->width, 10);
    EXPECT_EQ(PrinterContext, nullptr);
    EXPECT_EQ(NativeOpenPrinterContexts(), 0);
    // CLOSEDC answers -1 whether or not a context was open. The log below has a single DeleteDC,
    // so the second call deleted nothing.
    EXPECT_EQ(host.run(CLOSEDC), -1) << "nothing open";
    EXPECT_STREQ(NativePrinterLog(), "PrintDlgA flags 0x500\nDeleteDC\n");
}

TEST(Opendc, FirstArgumentChoosesTheDialog) {
    struct Case {
        HostValue first;
        const char* log;
    };
    // 0x100 is PD_RETURNDC, which shows the dialog. 0x500 adds PD_RETURNDEFAULT, which takes the
    // default printer without asking. Any integer but 0 asks, negative ones too; a number of
    // another type counts as silent, even 1.5.
    const Case cases[] = {
        {PrintHost::integer(1), "PrintDlgA flags 0x100\n"},
        {PrintHost::integer(-3), "PrintDlgA flags 0x100\n"},
        {PrintHost::integer(0), "PrintDlgA flags 0x500\n"},
        {PrintHost::real(1.5), "PrintDlgA flags 0x500\n"},
    };
    for (const Case& c : cases) {
        PrintHost host;
        NativePrinter printer;
        NativeInstallPrinter(&printer);
        host.setArgs({c.first});
        host.run(OPENDC);
        EXPECT_STREQ(NativePrinterLog(), c.log) << c.first.type << c.first.intValue;
        host.run(CLOSEDC);
    }
}

TEST(Opendc, VariableReceivesTheContext) {
    PrintHost host;
    NativePrinter printer;
    NativeInstallPrinter(&printer);
    host.setArgs({PrintHost::integer(0), PrintHost::integer(0)});
    // The integer 0 set above is only a placeholder to bring the count to 2; the reference takes
    // its place.
    host.setRef(2);
    host.run(OPENDC);
    ASSERT_TRUE(host.stored);
    EXPECT_EQ(host.stored->type, 'I');
    EXPECT_EQ(host.stored->width, 10);
    EXPECT_EQ(host.stored->length, 0u);
    // The script gets the context as a 32-bit integer, so the pointer is narrowed in the same way
    // before comparing.
    EXPECT_EQ(host.stored->intValue, static_cast<int32_t>(reinterpret_cast<intptr_t>(PrinterContext)));
    EXPECT_NE(host.stored->intValue, 0);
    // The variable is loaded before it is stored to, because the text it may hold has to be freed.
    EXPECT_EQ(host.codes(), (std::vector<int32_t>{ServiceLoadReference, ServiceStoreReference}));
    host.run(CLOSEDC);
}

TEST(Opendc, CancelledDialogStoresZeroAndKeepsTheNames) {
    PrintHost host;
    // Names from an earlier choice are planted first, so that a cancelled dialog that cleared or
    // replaced them would be noticed.
    RecordPrinterNames("Old", "OLD:");
    NativePrinter printer;
    printer.dialogCancelled = true;
    NativeInstallPrinter(&printer);
    host.setArgs({PrintHost::integer(1), PrintHost::integer(0)});
    host.setRef(2);
    host.run(OPENDC);
    ASSERT_TRUE(host.stored);
    // The variable is written even without a context, so a script can tell from 0 that no printer
    // was chosen.
    EXPECT_EQ(host.stored->intValue, 0);
    EXPECT_EQ(PrinterContext, nullptr);
    EXPECT_STREQ(PrinterDeviceName, "Old");
    EXPECT_STREQ(PrinterPortName, "OLD:");
}

TEST(Opendc, TextTheVariableHeldIsFreed) {
    for (char letter : {'C', 'V'}) {
        PrintHost host;
        int before = host.blocksInUse();
        host.variable = ZeroValue();
        host.variable.type = letter;
        // Only type and length matter here: serve() makes a block of 5 bytes for each load, and
        // OPENDC has to free it when the integer takes the text's place.
        host.variable.length = 5;
        host.setArgs({PrintHost::integer(0), PrintHost::integer(0)});
        host.setRef(2);
        host.run(OPENDC);
        ASSERT_TRUE(host.stored) << letter;
        EXPECT_EQ(host.stored->type, 'I') << letter;
        EXPECT_EQ(host.stored->intValue, 0) << letter << ": no printer";
        EXPECT_EQ(host.blocksInUse(), before) << letter;
    }
}

TEST(Opendc, HostErrorsOfTheVariableAreRaised) {
    {
        PrintHost host;
        // The host's -12 is raised as error 12, and nothing is stored after a failed load.
        host.loadAnswer = -12;
        host.setArgs({PrintHost::integer(0), PrintHost::integer(0)});
        host.setRef(2);
        host.run(OPENDC);
        EXPECT_EQ(host.codes(), (std::vector<int32_t>{ServiceLoadReference, ServiceRaiseError}));
        EXPECT_EQ(host.services.back().param0, 12u);
    }
    {
        PrintHost host;
        int before = host.blocksInUse();
        host.variable = ZeroValue();
        host.variable.type = 'C';
        host.variable.length = 3;
        // Here the load succeeds and hands over a text block before the store fails. Raising ends
        // the command, so the block must be freed first.
        host.storeAnswer = -7;
        host.setArgs({PrintHost::integer(0), PrintHost::integer(0)});
        host.setRef(2);
        host.run(OPENDC);
        EXPECT_EQ(host.codes(), (std::vector<int32_t>{ServiceLoadReference, ServiceStoreReference, ServiceRaiseError}));
        EXPECT_EQ(host.services.back().param0, 7u);
        EXPECT_EQ(host.blocksInUse(), before) << "the loaded text is freed before the error";
    }
}

TEST(Opendc, SecondArgumentThatIsNoReferenceIsIgnored) {
    PrintHost host;
    // The integer 5 is no place to store to, so the variable is neither loaded nor stored and no
    // error is raised.
    host.setArgs({PrintHost::integer(0), PrintHost::integer(5)});
    host.run(OPENDC);
    EXPECT_TRUE(host.services.empty());
}

}  // namespace
