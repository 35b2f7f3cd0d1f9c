// The window, cursor and name commands, run through the reference host: what each one
// asks the host, in which order, and what it gives back.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "bridge/commands.h"
#include "bridge/services.h"
#include "bridge_host.h"
#include "checked_call.h"
#include "host/runtime.h"
#include "platform/win32.h"

using namespace tavhost;

namespace {

// The expected traces spell these numbers out as 1, 2 and 3, so changing one here, or creating the
// windows in another order in World, breaks those lines too.
constexpr uint32_t Main = WindowList::MainWindow;
constexpr uint32_t Editor = 2;
constexpr uint32_t Command = 3;

// Three windows, the last one made current. The main window does not stand at the origin,
// so that a position measured from it differs from the host's own coordinate.
struct World {
    // Commands run through this runtime, and its window list, variables and work areas are also
    // set and read directly by the tests, without leaving a command's trace.
    Runtime rt{&DispatchAPI};

    World() {
        WindowList& w = rt.windows();
        // Edges are given here as top, left, bottom, right, but the edge numbers in the traces run
        // 0 top, 1 bottom, 2 left, 3 right. The main window thus has top 10 and left 20, the two
        // values that the HW commands subtract.
        w.find(Main)->edges = Edges{10, 20, 490, 660};
        // Numbers are handed out in order of creation, and the checks here stop a shift in
        // numbering from passing unnoticed. Command must come last, because creating a window
        // makes it current.
        EXPECT_EQ(w.create("Editor", Edges{100, 50, 300, 450}, Colour{}), Editor);
        EXPECT_EQ(w.create("Command", Edges{320, 50, 420, 450}, Colour{}), Command);
        // The cursor takes its vertical position first: GETCURSVHP on Editor stores 4 in V and 12
        // in H.
        w.setCursor(Editor, 4, 12);
        w.setCursor(Command, 7, 30);
        // The mouse takes its horizontal position first, the reverse of setCursor: MOUSEPOSVH
        // stores 300 in V and 200 in H.
        w.moveMouse(200, 300);
        rt.variables().assign("x", Value::Integer(5));
        // Gives area 2 the fields that VARORFIELD is asked about; "name" is found there but not in
        // area 3, and not when no area is given.
        EXPECT_EQ(rt.workAreas().openText(2, "name,age\nann,3\n", "people"), "");
    }

    // Every window hidden: the host then has no current window.
    void hideAll() {
        // Hidden windows stay in the list, so a lookup by title still finds them: with none
        // current, GETWHANDLE for "Editor" still answers 2.
        for (uint32_t n : {Main, Editor, Command}) rt.windows().act(n, tav::ActionHide);
        EXPECT_EQ(rt.windows().current(), 0u);
    }

    // What one command left behind: the printed value, or the printed error if the call failed,
    // and the calls it made to the host in their order.
    struct Outcome {
        std::string result;  // as tavhost prints it
        std::vector<std::string> trace;
    };

    // Clears the trace first, so that one World can run several commands in a row and each outcome
    // holds just the calls of its own command.
    Outcome run(const char* command, const std::vector<Argument>& args) {
        rt.clearTrace();
        CallResult r = tavtest::CallChecked(rt, command, args);
        Outcome out;
        out.result = r.failed() ? FormatError(r.error) : FormatValue(r.value);
        for (const TraceEntry& e : rt.trace()) out.trace.push_back(e.describe());
        return out;
    }
};

// One row of a table. The trace must match in full, so an extra, missing or reordered host call
// fails the row even when the result is right. The noWindow flag stands last with a default, so
// that most rows can leave it out.
struct Case {
    const char* what;
    const char* command;
    std::vector<Argument> args;
    std::vector<std::string> trace;
    std::string result;
    bool noWindow = false;
};

// Builds a new World for each row, because commands such as HCLOSEWIN or HROWSCOLSP change windows
// and variables that a later row would otherwise see. The checks do not stop the loop, and the
// row's description tells which one failed.
void Check(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        World world;
        if (c.noWindow) world.hideAll();
        World::Outcome out = world.run(c.command, c.args);
        EXPECT_EQ(out.result, c.result) << c.what;
        EXPECT_EQ(out.trace, c.trace) << c.what;
    }
}

// The letter becomes the type of the value. A 'V' text is also taken as a title by GETWHANDLE,
// which one row checks.
Argument Text(const char* s, char letter = 'C') { return Value::Text(s, letter); }
Argument Int(int32_t n) { return Value::Integer(n); }
// Passes the variable itself for the command to store into. The traces show its name in capitals:
// "h" appears as "var H".
Argument Ref(const char* name) { return VariableArg{name}; }

// A trace line holds the service number, its name, the arguments and, for services that answer,
// the answer after the arrow. Current and TitleOfCurrent hold only while Command, number 3, is the
// current window.
const std::string Current = "45 GetCurrentWindow(0) -> 3";
const std::string NoCurrent = "45 GetCurrentWindow(0) -> 0";
const std::string TitleOfCurrent = "47 GetWindowTitle(3, &, 3)";
const std::string MainLookup = "113 LookupWindow(null, 1) -> 1";
// The printed result of a command that gives nothing back, such as HSELECTWIN.
const std::string None = "(none)";

// GETWHANDLE asks for the current window first, whatever its argument. Without a non-empty text it
// answers that window, so the integer 2 still gives 3. With a text it fetches the current title
// and compares letter case: "Command" matches at once, while "command" goes on to the host's
// lookup, whose 0 is returned as it is. With no current window the title of window 0 is still
// requested before the lookup.
TEST(WindowLookup, GetwhandleAsksForATitleOnlyWhenTheCurrentWindowDoesNotBearIt) {
    // clang-format off
    Check({
        {"no argument", "GETWHANDLE", {}, {Current, "11 ReturnValue(I 3)"}, "3"},
        {"an empty text", "GETWHANDLE", {Text("")}, {Current, "11 ReturnValue(I 3)"}, "3"},
        {"an integer", "GETWHANDLE", {Int(2)}, {Current, "11 ReturnValue(I 3)"}, "3"},
        {"the current window's title", "GETWHANDLE", {Text("Command")},
         {Current, TitleOfCurrent, "11 ReturnValue(I 3)"}, "3"},
        {"the same in other letter case", "GETWHANDLE", {Text("command")},
         {Current, TitleOfCurrent, "113 LookupWindow(\"command\", 0) -> 0", "11 ReturnValue(I 0)"}, "0"},
        {"another window's title", "GETWHANDLE", {Text("Editor")},
         {Current, TitleOfCurrent, "113 LookupWindow(\"Editor\", 0) -> 2", "11 ReturnValue(I 2)"}, "2"},
        {"a V value", "GETWHANDLE", {Text("Editor", 'V')},
         {Current, TitleOfCurrent, "113 LookupWindow(\"Editor\", 0) -> 2", "11 ReturnValue(I 2)"}, "2"},
        {"no window at all", "GETWHANDLE", {Text("Editor")},
         {NoCurrent, "47 GetWindowTitle(0, &, 3)", "113 LookupWindow(\"Editor\", 0) -> 2", "11 ReturnValue(I 2)"},
         "2", true},
        {"the current window's title", "TOPTITLE", {}, {Current, TitleOfCurrent, "11 ReturnValue(H \"Command\")"},
         "\"Command\""},
        {"no window at all", "TOPTITLE", {}, {NoCurrent, "47 GetWindowTitle(0, &, 3)", "11 ReturnValue(H \"\")"},
         "\"\"", true},
    });
    // clang-format on
}

// Two windows share a title, so the answer shows which path was taken: the comparison with the
// current title gives one number, the host's lookup the other. The three trace entries of the
// first run are the current window, its title and the return value.
TEST(WindowLookup, OfSeveralWindowsWithOneTitleTheCurrentOneIsNamed) {
    World world;
    WindowList& w = world.rt.windows();
    uint32_t current = w.create("Twin", Edges{}, Colour{});
    uint32_t front = w.create("Twin", Edges{}, Colour{});
    // Hiding the later twin makes the earlier one current without changing which of them the
    // lookup finds.
    w.act(front, tav::ActionHide);  // still in front, but no longer current
    ASSERT_EQ(w.current(), current);
    World::Outcome out = world.run("GETWHANDLE", {Text("Twin")});
    EXPECT_EQ(out.result, std::to_string(current));
    EXPECT_EQ(out.trace.size(), 3u);   // no lookup by title
    // The current title is now "Editor", so the comparison fails and the lookup answers the twin
    // in front, although it is hidden.
    w.act(Editor, tav::ActionSelect);  // now the host's lookup decides
    EXPECT_EQ(world.run("GETWHANDLE", {Text("Twin")}).result, std::to_string(front));
}

// Top and bottom are taken from the main window's top, left and right from its left: for Editor
// 100 - 10 = 90, 300 - 10 = 290, 50 - 20 = 30 and 450 - 20 = 430. An unknown title, zero, a
// negative number or a value of type N falls back to the current window. If there is none, the
// command returns 0 without asking for an edge.
TEST(WindowGeometry, EdgesAreMeasuredFromTheMainWindow) {
    // Builds the expected line for one edge query; the window is passed as text, the edge by its
    // host number, and the last argument of the call is 0 in these rows.
    auto edgeOf = [](const char* window, int edge, int answer) {
        return "42 GetWindowEdge(" + std::string(window) + ", " + std::to_string(edge) + ", 0) -> " +
               std::to_string(answer);
    };
    const std::string editorTitle = "113 LookupWindow(\"Editor\", 0) -> 2";
    const std::string mainTop = edgeOf("1", 0, 10);
    const std::string mainLeft = edgeOf("1", 2, 20);
    // clang-format off
    Check({
        {"by title", "HWTOP", {Text("Editor")}, {editorTitle, edgeOf("2", 0, 100), MainLookup, mainTop, "11 ReturnValue(I 90)"},
         "90"},
        {"bottom from the main window's top", "HWBOTTOM", {Text("Editor")},
         {editorTitle, edgeOf("2", 1, 300), MainLookup, mainTop, "11 ReturnValue(I 290)"}, "290"},
        {"by number", "HWLEFT", {Int(2)}, {edgeOf("2", 2, 50), MainLookup, mainLeft, "11 ReturnValue(I 30)"}, "30"},
        {"right from the main window's left", "HWRIGHT", {Int(2)},
         {edgeOf("2", 3, 450), MainLookup, mainLeft, "11 ReturnValue(I 430)"}, "430"},
        {"a title no window bears", "HWTOP", {Text("Nowhere")},
         {"113 LookupWindow(\"Nowhere\", 0) -> 0", Current, edgeOf("3", 0, 320), MainLookup, mainTop,
          "11 ReturnValue(I 310)"},
         "310"},
        {"no argument", "HWTOP", {}, {Current, edgeOf("3", 0, 320), MainLookup, mainTop, "11 ReturnValue(I 310)"}, "310"},
        {"an empty title", "HWTOP", {Text("")}, {Current, edgeOf("3", 0, 320), MainLookup, mainTop, "11 ReturnValue(I 310)"},
         "310"},
        {"zero", "HWTOP", {Int(0)}, {Current, edgeOf("3", 0, 320), MainLookup, mainTop, "11 ReturnValue(I 310)"}, "310"},
        {"a negative number", "HWBOTTOM", {Int(-2)},
         {Current, edgeOf("3", 1, 420), MainLookup, mainTop, "11 ReturnValue(I 410)"}, "410"},
        {"a number of another type", "HWLEFT", {Value::Number(2, 0)},
         {Current, edgeOf("3", 2, 50), MainLookup, mainLeft, "11 ReturnValue(I 30)"}, "30"},
        {"no window at all", "HWTOP", {Int(0)}, {NoCurrent, "11 ReturnValue(I 0)"}, "0", true},
        {"no window with the title, none current", "HWRIGHT", {Text("Nowhere")},
         {"113 LookupWindow(\"Nowhere\", 0) -> 0", NoCurrent, "11 ReturnValue(I 0)"}, "0", true},
    });
    // clang-format on
}

// Each size is a difference of two edges of the same window, so the main window is not consulted:
// Editor gives 300 - 100 = 200 and 450 - 50 = 400. Height is stored before the edges for the width
// are requested. Unlike HWTOP, a title here is not looked up but means the current window. With no
// window at all, both variables receive 0.
TEST(WindowGeometry, HrowscolspStoresHeightThenWidth) {
    // Shared by the rows that fall back to Command: 420 - 320 = 100 high and 450 - 50 = 400 wide.
    const std::vector<std::string> current = {Current,
                                              "42 GetWindowEdge(3, 1, 0) -> 420",
                                              "42 GetWindowEdge(3, 0, 0) -> 320",
                                              "29 StoreReference(var H, I 100) -> 0",
                                              "42 GetWindowEdge(3, 3, 0) -> 450",
                                              "42 GetWindowEdge(3, 2, 0) -> 50",
                                              "29 StoreReference(var W, I 400) -> 0"};
    // clang-format off
    Check({
        {"a window number", "HROWSCOLSP", {Int(2), Ref("h"), Ref("w")},
         {"42 GetWindowEdge(2, 1, 0) -> 300", "42 GetWindowEdge(2, 0, 0) -> 100", "29 StoreReference(var H, I 200) -> 0",
          "42 GetWindowEdge(2, 3, 0) -> 450", "42 GetWindowEdge(2, 2, 0) -> 50", "29 StoreReference(var W, I 400) -> 0"},
         None},
        {"zero", "HROWSCOLSP", {Int(0), Ref("h"), Ref("w")}, current, None},
        {"a negative number", "HROWSCOLSP", {Int(-1), Ref("h"), Ref("w")}, current, None},
        {"a title", "HROWSCOLSP", {Text("Editor"), Ref("h"), Ref("w")}, current, None},
        {"no window at all", "HROWSCOLSP", {Int(0), Ref("h"), Ref("w")},
         {NoCurrent, "29 StoreReference(var H, I 0) -> 0", "29 StoreReference(var W, I 0) -> 0"}, None, true},
    });
    // clang-format on
}

// Ties the two families of commands together: the main window's offset drops out of the
// difference. For Editor 290 - 90 = 200, and for the main window, whose own top reads as 0, 480 -
// 0 = 480.
TEST(WindowGeometry, BottomMinusTopIsTheStoredHeight) {
    World world;
    for (uint32_t n : {Main, Editor, Command}) {
        Argument window = Int(static_cast<int32_t>(n));
        // The outcome is text, so it is converted back; a result that does not begin with a number
        // makes std::stoi throw and fails the test.
        int32_t top = std::stoi(world.run("HWTOP", {window}).result);
        int32_t bottom = std::stoi(world.run("HWBOTTOM", {window}).result);
        int32_t left = std::stoi(world.run("HWLEFT", {window}).result);
        int32_t right = std::stoi(world.run("HWRIGHT", {window}).result);
        world.run("HROWSCOLSP", {window, Ref("h"), Ref("w")});
        EXPECT_EQ(world.rt.variables().value("h")->integer, bottom - top) << n;
        EXPECT_EQ(world.rt.variables().value("w")->integer, right - left) << n;
    }
}

// GETCURSVHP replaces only zero or a value that is no integer by the current window. A negative
// number is passed on and returned unchanged, where the HW commands would fall back. With no
// current window it stores two zeros and returns 0 without asking for a cursor. MOUSEPOSVH raises
// error 9 before any host query unless both arguments are references.
TEST(WindowGeometry, CursorAndMousePositionsAreStoredVerticalFirst) {
    // Builds the four lines of a successful GETCURSVHP. The window number appears twice, in the
    // query and as the returned value, because the command answers which window it used.
    auto cursor = [](const char* window, int vertical, int horizontal, const char* result) {
        return std::vector<std::string>{"49 GetWindowCursor(&, " + std::string(window) + ", 0)",
                                        "29 StoreReference(var V, I " + std::to_string(vertical) + ") -> 0",
                                        "29 StoreReference(var H, I " + std::to_string(horizontal) + ") -> 0",
                                        "11 ReturnValue(I " + std::string(result) + ")"};
    };
    // Takes its list by value, so the line for the current window is put in front of a copy.
    auto withCurrent = [](std::vector<std::string> t) {
        t.insert(t.begin(), Current);
        return t;
    };
    const std::string raised9 = "83 RaiseError(9) -> raised";
    const std::string error9 = FormatError(9);
    // clang-format off
    Check({
        {"a window number", "GETCURSVHP", {Int(2), Ref("v"), Ref("h")}, cursor("2", 4, 12, "2"), "2"},
        {"zero", "GETCURSVHP", {Int(0), Ref("v"), Ref("h")}, withCurrent(cursor("3", 7, 30, "3")), "3"},
        {"a text", "GETCURSVHP", {Text("Editor"), Ref("v"), Ref("h")}, withCurrent(cursor("3", 7, 30, "3")), "3"},
        {"a negative number goes to the host", "GETCURSVHP", {Int(-4), Ref("v"), Ref("h")}, cursor("-4", 0, 0, "-4"),
         "-4"},
        {"no window at all", "GETCURSVHP", {Int(0), Ref("v"), Ref("h")},
         {NoCurrent, "29 StoreReference(var V, I 0) -> 0", "29 StoreReference(var H, I 0) -> 0", "11 ReturnValue(I 0)"},
         "0", true},
        {"two references", "MOUSEPOSVH", {Ref("v"), Ref("h")},
         {"63 GetMousePosition(&, 0)", "29 StoreReference(var V, I 300) -> 0", "29 StoreReference(var H, I 200) -> 0"},
         None},
        {"one reference", "MOUSEPOSVH", {Ref("v")}, {raised9}, error9},
        {"a value first", "MOUSEPOSVH", {Int(1), Ref("h")}, {raised9}, error9},
        {"a value second", "MOUSEPOSVH", {Ref("v"), Int(1)}, {raised9}, error9},
    });
    // clang-format on
}

// The value -1 marks the variable as untouched; the mouse stands at 300 vertically, so an early
// store would show.
TEST(WindowGeometry, MouseposvhWithOneReferenceStoresNothing) {
    World world;
    world.rt.variables().assign("v", Value::Integer(-1));
    EXPECT_EQ(world.run("MOUSEPOSVH", {Ref("v")}).result, FormatError(9));
    EXPECT_EQ(world.rt.variables().value("v")->integer, -1);
}

// The size and cursor commands store through their last two arguments as they are; a
// value given there must not pass for a reference to some variable. With a few hundred
// variables the bytes of a short text's record, read as a reference, would name one.
TEST(WindowGeometry, AValueWhereAReferenceBelongsChangesNoVariable) {
    struct Stores {
        const char* command;
        std::vector<std::string> refused;
    };
    const int count = 300;
    // The refused values are Editor's real sizes, 200 and 400, and its cursor, 4 and 12. A refused
    // first store does not stop the command: the second is attempted as well.
    for (const Stores& c : std::vector<Stores>{{"HROWSCOLSP",
                                                {"29 StoreReference(not a reference, I 200) -> -1001",
                                                 "29 StoreReference(not a reference, I 400) -> -1001"}},
                                               {"GETCURSVHP",
                                                {"29 StoreReference(not a reference, I 4) -> -1001",
                                                 "29 StoreReference(not a reference, I 12) -> -1001"}}}) {
        World world;
        // Every variable starts at -1, a value that neither command would store here, so a write
        // to any of them shows up below.
        for (int i = 0; i < count; ++i) world.rt.variables().assign("v" + std::to_string(i), Value::Integer(-1));
        World::Outcome out = world.run(c.command, {Int(2), Text("a"), Text("b")});
        std::vector<std::string> stores;
        // Keeps only the store calls, which begin with "29 "; the queries before them are covered
        // by the tables above.
        for (const std::string& line : out.trace)
            if (line.rfind("29 ", 0) == 0) stores.push_back(line);
        EXPECT_EQ(stores, c.refused) << c.command;
        for (int i = 0; i < count; ++i)
            EXPECT_EQ(world.rt.variables().value("v" + std::to_string(i))->integer, -1) << c.command << " v" << i;
    }
}

// A title argument whose block cannot grow by its terminator byte.
TEST(WindowGeometry, ATitleThatCannotBeTerminatedRaises182) {
    // The traces differ because GETWHANDLE asks for the current window before it terminates its
    // title, while the other three commands raise the error before their first query.
    struct Failing {
        const char* command;
        std::vector<std::string> trace;
    };
    const std::string raised = "83 RaiseError(182) -> raised";
    for (const Failing& c : std::vector<Failing>{
             {"GETWHANDLE", {Current, raised}}, {"HWTOP", {raised}}, {"HWRIGHT", {raised}}, {"VARORFIELD", {raised}}}) {
        World world;
        const char* title = "Editor";
        // Leaves room for the block header and the six letters of "Editor" exactly. The argument
        // itself can still be allocated, but growing it to seven bytes exceeds the limit.
        NativeSetAllocationLimit(tav::BlockHeaderSize + std::strlen(title));
        World::Outcome out = world.run(c.command, {Text(title)});
        // The limit must be put back before the next row builds its World, which would otherwise
        // run under it.
        NativeSetAllocationLimit(0);
        EXPECT_EQ(out.result, FormatError(182)) << c.command;
        EXPECT_EQ(out.trace, c.trace) << c.command;
    }
}

// The second number is the action: 1 close, 2 hide, 3 show, 4 select, 5 send behind. Four of the
// commands do nothing for zero, a negative number or a text. HCLOSEWIN differs: zero means the
// current window, while a negative number or a text still sends the close action, with window 0.
TEST(WindowState, EachCommandPassesOneActionForAPositiveNumber) {
    Check({
        {"select", "HSELECTWIN", {Int(3)}, {"43 WindowCommand(3, 4)"}, None},
        {"send behind", "HSENDBHIND", {Int(2)}, {"43 WindowCommand(2, 5)"}, None},
        {"show", "HSHOWWIN", {Int(2)}, {"43 WindowCommand(2, 3)"}, None},
        {"hide", "HHIDEWIN", {Int(2)}, {"43 WindowCommand(2, 2)"}, None},
        {"select zero", "HSELECTWIN", {Int(0)}, {}, None},
        {"send behind -1", "HSENDBHIND", {Int(-1)}, {}, None},
        {"show zero", "HSHOWWIN", {Int(0)}, {}, None},
        {"show -1", "HSHOWWIN", {Int(-1)}, {}, None},
        {"hide a text", "HHIDEWIN", {Text("2")}, {}, None},
        {"close zero: the current window", "HCLOSEWIN", {Int(0)}, {Current, "43 WindowCommand(3, 1)"}, None},
        {"close a number", "HCLOSEWIN", {Int(2)}, {"43 WindowCommand(2, 1)"}, None},
        {"close -1: window 0", "HCLOSEWIN", {Int(-1)}, {"43 WindowCommand(0, 1)"}, None},
        {"close a text: window 0", "HCLOSEWIN", {Text("Editor")}, {"43 WindowCommand(0, 1)"}, None},
        {"close zero with no window", "HCLOSEWIN", {Int(0)}, {NoCurrent, "43 WindowCommand(0, 1)"}, None, true},
    });
}

// The steps build on one another. Editor is hidden, shown and selected, which puts it in front;
// sending it behind makes Command current again, so the final HCLOSEWIN with 0 has to close
// Command.
TEST(WindowState, TheHostCarriesTheActionsOut) {
    World world;
    WindowList& w = world.rt.windows();
    world.run("HHIDEWIN", {Int(Editor)});
    EXPECT_FALSE(w.find(Editor)->visible);
    world.run("HSHOWWIN", {Int(Editor)});
    EXPECT_TRUE(w.find(Editor)->visible);
    world.run("HSELECTWIN", {Int(Editor)});
    EXPECT_EQ(w.current(), Editor);
    EXPECT_EQ(w.zOrder().front(), Editor);
    world.run("HSENDBHIND", {Int(Editor)});
    EXPECT_EQ(w.zOrder().back(), Editor);
    EXPECT_NE(w.current(), Editor);
    world.run("HCLOSEWIN", {Int(0)});
    EXPECT_EQ(w.find(Command), nullptr);
}

// The window commands test their record's type letter, not the count: a host that sends
// the count 0 with the record filled means the window it holds.
TEST(WindowState, TheRecordCountsWhateverTheCountSays) {
    // Pairs a handler with the action it should send. The handlers are called by address, without
    // the runtime, so that the test can fill the argument record by hand.
    struct Row {
        tav::CommandHandler command;
        uint32_t action;
    };
    for (const Row& row : {Row{&tav::HSELECTWIN, tav::ActionSelect}, Row{&tav::HSENDBHIND, tav::ActionSendBehind},
                           Row{&tav::HSHOWWIN, tav::ActionShow}, Row{&tav::HHIDEWIN, tav::ActionHide},
                           Row{&tav::HCLOSEWIN, tav::ActionClose}}) {
        // The integer 9 is present in both cases, and only the letter differs. With 'N' the number
        // must be ignored, although it lies in the record.
        for (const char letter : {'I', 'N'}) {
            tavtest::BridgeHost host;
            host.attach();
            host.args()->count = 0;
            host.args()->arg(1).value.type = letter;
            host.args()->arg(1).value.intValue = 9;
            host.request(tav::RequestCallHandler, 0, 0, reinterpret_cast<void*>(row.command));
            std::vector<std::pair<uint32_t, uint32_t>> acts;
            // Collects window and action from the window commands only, so other services a
            // handler may call do not affect the comparison.
            for (const tav::ServiceCall& c : host.services)
                if (c.code == tav::ServiceWindowCommand) acts.emplace_back(c.param0, c.param1);
            // HCLOSEWIN reaches the host in every case, with window 0 for a record of another type.
            std::vector<std::pair<uint32_t, uint32_t>> expected;
            if (letter == 'I') expected = {{9u, row.action}};
            else if (row.action == tav::ActionClose) expected = {{0u, row.action}};
            EXPECT_EQ(acts, expected) << "action " << row.action << ", type " << letter;
        }
    }
}

// The commands change the real Win32 display count, which belongs to the system and not to the
// World, so two hides are followed by two shows to end where the test began.
TEST(Cursor, ShowAndHideAnswerTheNewDisplayCount) {
    World world;
    // ShowCursor returns the count after the change, so adding 1 to the answer of a hide gives the
    // starting count, and the next line restores it. Starting from 0, the four answers expected
    // are -1, -2, -1 and 0.
    int base = ShowCursor(FALSE) + 1;
    ShowCursor(TRUE);
    const char* commands[] = {"HIDECURSOR", "HIDECURSOR", "SHOWCURSOR", "SHOWCURSOR"};
    int expected[] = {base - 1, base - 2, base - 1, base};
    for (int i = 0; i < 4; ++i) {
        World::Outcome out = world.run(commands[i], {});
        EXPECT_EQ(out.result, std::to_string(expected[i])) << i;
        EXPECT_EQ(out.trace, (std::vector<std::string>{"11 ReturnValue(I " + std::to_string(expected[i]) + ")"}));
    }
}

// Only an integer 1 selects the wait cursor; the text "1" and the number 1 of type N select the
// arrow, like any other row. The command makes no traced host call, so its effect is read back
// with GetCursor.
TEST(Cursor, OnlyOneSetsTheWaitCursor) {
    // The predefined system cursors are shared: their handles can be compared with what GetCursor
    // returns, and they must not be destroyed.
    HCURSOR arrow = LoadCursorA(nullptr, IDC_ARROW);
    HCURSOR wait = LoadCursorA(nullptr, IDC_WAIT);
    ASSERT_NE(arrow, nullptr);
    ASSERT_NE(wait, arrow);
    struct Shape {
        const char* what;
        std::vector<Argument> args;
        HCURSOR cursor;
    };
    World world;
    for (const Shape& c : std::vector<Shape>{{"no argument", {}, arrow},
                                             {"0", {Int(0)}, arrow},
                                             {"1", {Int(1)}, wait},
                                             {"2", {Int(2)}, arrow},
                                             {"-1", {Int(-1)}, arrow},
                                             {"a text", {Text("1")}, arrow},
                                             {"a number", {Value::Number(1, 0)}, arrow}}) {
        // Sets the opposite shape first, so a command that left the cursor alone would fail the
        // row.
        SetCursor(c.cursor == arrow ? wait : arrow);
        World::Outcome out = world.run("SETCURSOR", c.args);
        EXPECT_EQ(GetCursor(), c.cursor) << c.what;
        EXPECT_EQ(out.result, None) << c.what;
        EXPECT_TRUE(out.trace.empty()) << c.what;
    }
    SetCursor(arrow);
}

// An area is accepted from -1 to 32767; outside that range, or with a value that is no integer,
// the command answers 0 without a host call. Without a second argument it resolves with area 0.
// The name is looked up first, and an answer of -1 ends the command; otherwise ResolveName
// decides, so "name" counts in area 2 but not in area 3.
TEST(NameLookup, VarorfieldAsksTheHostOnlyWithinTheAreaLimits) {
    const std::string findX = "93 FindName(\"x\") -> 0";
    const std::string no = "11 ReturnValue(I 0)";
    const std::string yes = "11 ReturnValue(I 1)";
    // clang-format off
    Check({
        {"a variable", "VARORFIELD", {Text("x")}, {findX, "92 ResolveName(0, 0, &) -> 1", yes}, "1"},
        {"in any letter case", "VARORFIELD", {Text("X")}, {"93 FindName(\"X\") -> 0", "92 ResolveName(0, 0, &) -> 1", yes},
         "1"},
        {"a field of its area", "VARORFIELD", {Text("name"), Int(2)},
         {"93 FindName(\"name\") -> 0", "92 ResolveName(0, 2, &) -> 1", yes}, "1"},
        {"a field is no variable", "VARORFIELD", {Text("name")},
         {"93 FindName(\"name\") -> 0", "92 ResolveName(0, 0, &) -> 0", no}, "0"},
        {"a field of another area", "VARORFIELD", {Text("name"), Int(3)},
         {"93 FindName(\"name\") -> 0", "92 ResolveName(0, 3, &) -> 0", no}, "0"},
        {"area -1", "VARORFIELD", {Text("x"), Int(-1)}, {findX, "92 ResolveName(0, -1, &) -> 1", yes}, "1"},
        {"area 32767", "VARORFIELD", {Text("x"), Int(32767)}, {findX, "92 ResolveName(0, 32767, &) -> 0", no}, "0"},
        {"area -2", "VARORFIELD", {Text("x"), Int(-2)}, {no}, "0"},
        {"area 32768", "VARORFIELD", {Text("x"), Int(32768)}, {no}, "0"},
        {"an area of another type", "VARORFIELD", {Text("x"), Value::Number(2, 0)}, {no}, "0"},
        {"a name the host does not know", "VARORFIELD", {Text("nosuch")}, {"93 FindName(\"nosuch\") -> -1", no}, "0"},
        {"an empty name", "VARORFIELD", {Text("")}, {"93 FindName(\"\") -> -1", no}, "0"},
    });
    // clang-format on
}

// Whatever the host writes into the title buffer, the command reads at most 255 bytes
// of it: a thin host that fills all 256 bytes without a terminator.
TEST(TitleBuffer, IsTerminatedWithinItsSize) {
    tavtest::BridgeHost host;
    host.attach();
    const std::string full(255, 'A');
    std::string returned;
    std::vector<int32_t> codes;
    // Plays the host: it names window 7 as current, fills the title buffer and catches the
    // returned value. The recorded codes show the order of the requests.
    host.onService = [&](tav::ServiceCall& c) {
        codes.push_back(c.code);
        if (c.code == tav::ServiceGetCurrentWindow) c.param0 = 7;
        if (c.code == tav::ServiceGetWindowTitle)
            std::memset(reinterpret_cast<void*>(static_cast<uintptr_t>(c.param1)), 'A', 256);
        if (c.code == tav::ServiceReturnValue) {
            // The parameter carries the address of the value record. For type H the text lies in a
            // block, which is locked while it is read, and its length comes from the record rather
            // than from a terminator.
            tav::HostValue v;
            std::memcpy(&v, reinterpret_cast<void*>(static_cast<uintptr_t>(c.param0)), sizeof v);
            if (v.type == 'H') {
                tav::LockedHandle block(v.handle);
                returned.assign(block.chars(), v.length);
            }
        }
    };
    host.request(tav::RequestCallHandler, 0, 0, reinterpret_cast<void*>(&tav::TOPTITLE));
    EXPECT_EQ(returned, full);

    // A title of 255 bytes then matches the current window's: the host is not asked.
    codes.clear();
    // The block holds exactly 255 letters and no terminator, like a text argument from the host;
    // the command has to add the terminator itself before it compares.
    tav::MemHandle h = host.request(tav::RequestAllocBlock, static_cast<uint32_t>(full.size()), 1);
    std::memcpy(reinterpret_cast<void*>(static_cast<uintptr_t>(host.request(tav::RequestBlockPointer, h))), full.data(),
                full.size());
    tav::HostValue arg{};
    arg.type = 'C';
    arg.length = static_cast<uint32_t>(full.size());
    arg.handle = h;
    host.args()->count = 1;
    std::memcpy(&host.args()->arg(1), &arg, sizeof arg);
    host.request(tav::RequestCallHandler, 0, 0, reinterpret_cast<void*>(&tav::GETWHANDLE));
    // No lookup appears between the title and the return value, which shows that all 255 letters
    // matched. One byte more or less in the title read from the buffer would lead to a lookup
    // here.
    EXPECT_EQ(codes, (std::vector<int32_t>{tav::ServiceGetCurrentWindow, tav::ServiceGetWindowTitle,
                                           tav::ServiceReturnValue}));
}

}  // namespace
