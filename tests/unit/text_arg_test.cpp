// How the text commands get at their text arguments and hand back results: the failures
// of a load or a field read, running out of blocks, what reaches the host, and commands
// running inside one another's host services.
#include <functional>
#include <string>

#include "bridge/commands.h"
#include "text_host.h"

using namespace std::string_literals;

namespace tavtest {
namespace {

// Adds nothing to the host fixture but a suite name. GoogleTest builds a new fixture for each
// test, so variables, tables and faults do not carry over from one test to the next.
class TextArguments : public TextHost {};

using FaultSetup = std::function<void(tavhost::Faults&)>;

// One call of each shape of command: a text result, an integer result, a logical one, two
// text arguments.
struct Shape {
    const char* command;
    // Places the failing argument among good ones, so the same fault can be tried as the first or
    // the second text of a command.
    std::function<std::vector<Argument>(Argument)> args;  // built around the failing argument
};

// clang-format off
const Shape Shapes[] = {
    {"CTRIM", [](Argument a) { return std::vector<Argument>{a, Value::Integer(1)}; }},
    {"TO1LINE", [](Argument a) { return std::vector<Argument>{a}; }},
    {"TOKENCOUNT", [](Argument a) { return std::vector<Argument>{a}; }},
    {"ATDELIM", [](Argument a) { return std::vector<Argument>{a}; }},
    {"ATWORD", [](Argument a) { return std::vector<Argument>{a}; }},
    {"ATDIGIT", [](Argument a) { return std::vector<Argument>{a}; }},
    {"ATNONDIGIT", [](Argument a) { return std::vector<Argument>{a}; }},
    {"ATNONALNUM", [](Argument a) { return std::vector<Argument>{a}; }},
    {"BEFOREATC", [](Argument a) { return std::vector<Argument>{a, Value::Text("key = value")}; }},
    {"AFTERATC", [](Argument a) { return std::vector<Argument>{a, Value::Text("key = value")}; }},
    {"ATCW", [](Argument a) { return std::vector<Argument>{a, Value::Text("key = value")}; }},
    {"EQC", [](Argument a) { return std::vector<Argument>{a, Value::Text("key = value")}; }},
    {"I2PROPERTY", [](Argument a) { return std::vector<Argument>{a, Value::Text("key = value")}; }},
    // the second text argument fails, after the first was resolved
    {"BEFOREATC", [](Argument a) { return std::vector<Argument>{Value::Text("="), a}; }},
    {"AFTERATC", [](Argument a) { return std::vector<Argument>{Value::Text("="), a}; }},
    {"ATCW", [](Argument a) { return std::vector<Argument>{Value::Text("key"), a}; }},
    {"EQC", [](Argument a) { return std::vector<Argument>{Value::Text("key"), a}; }},
    {"I2PROPERTY", [](Argument a) { return std::vector<Argument>{Value::Text("key"), a}; }},
};
// clang-format on

TEST_F(TextArguments, FailuresRaiseTheirErrorAfterEverythingIsReleased) {
    struct Failure {
        const char* name;
        Form form;
        FaultSetup fault;
        int32_t error;
        int reads;  // of the field's channel
    } failures[] = {
        {"a load answering -5", Form::Variable, [](tavhost::Faults& f) { f.load = -5; }, 5, 0},
        {"a field without a position", Form::Field, [](tavhost::Faults& f) { f.fieldOffset = -1003; }, 1003, 0},
        {"a field read short", Form::Field, [](tavhost::Faults& f) { f.shortRead = true; }, 182, 1},
        {"no block for a field's copy", Form::Field, [](tavhost::Faults& f) { f.tableFull = true; }, 182, 0},
    };
    for (const Failure& failure : failures) {
        for (const Shape& call : Shapes) {
            Argument text = Text("key = value", failure.form);
            failure.fault(rt.faults());
            CallResult r = Call(call.command, call.args(text));
            EXPECT_EQ(r.error, failure.error) << call.command << ", " << failure.name;
            EXPECT_FALSE(r.value.hasValue()) << call.command << ", " << failure.name << ": a value came with the error";
            EXPECT_EQ(Count(tav::ServiceReadChannel), failure.reads) << call.command << ", " << failure.name;
        }
    }
}

TEST_F(TextArguments, NoBlockForAResultRaises182AndReturnsNothing) {
    // Trimming leaves "abc", so a block is needed for the result. The argument is a plain value
    // and not a field, so no copy of a field can be what runs out of blocks.
    for (const char* command : {"CTRIM", "TO1LINE"}) {
        rt.faults().tableFull = true;
        CallResult r = Call(command, {Value::Text(" abc ")});
        EXPECT_EQ(r.error, 182) << command;
        EXPECT_FALSE(r.value.hasValue()) << command;
    }
    for (const char* command : {"BEFOREATC", "AFTERATC"}) {
        rt.faults().tableFull = true;
        // The equals sign has text on both sides, so both commands have something to return and
        // must ask for a block.
        CallResult r = Call(command, {Value::Text("="), Value::Text("a = b")});
        EXPECT_EQ(r.error, 182) << command;
        EXPECT_FALSE(r.value.hasValue()) << command;
    }
}

// With the table full, asking for a block would raise 182, so an empty text without an error shows
// that none was asked for. The cases reach an empty result by different ways: blanks only, no
// bytes, an argument that is no text, nothing before "k" and nothing after "y".
TEST_F(TextArguments, AnEmptyResultAsksForNoBlock) {
    const struct {
        const char* command;
        std::vector<Argument> args;
    } calls[] = {
        {"CTRIM", {Value::Text("   ")}},
        {"CTRIM", {Value::Text("")}},
        {"CTRIM", {Value::Integer(4)}},
        {"TO1LINE", {Value::Text("")}},
        {"BEFOREATC", {Value::Text("k"), Value::Text("key")}},
        {"AFTERATC", {Value::Text("y"), Value::Text("key")}},
    };
    for (const auto& call : calls) {
        // Set again before each call, so that each case really runs with no block to be had.
        rt.faults().tableFull = true;
        ExpectText(Call(call.command, call.args), "", call.command);
    }
    // A text of line feeds only joins to nothing, and its block of no bytes is still asked for.
    rt.faults().tableFull = true;
    EXPECT_EQ(Call("TO1LINE", {Value::Text("\n\n")}).error, 182);
}

// Checks the order of host services and not only the result, so a change in how fields are read
// shows up here even when the text is still right.
TEST_F(TextArguments, AFieldIsReadWholeFromItsPositionAndAnEmptyOneNotAtAll) {
    Argument field = Text("  some text  ", Form::Field);
    rt.clearTrace();
    ExpectText(Call("CTRIM", {field}), "some text", "a field");
    std::vector<int32_t> codes;
    for (const auto& e : rt.trace()) codes.push_back(e.code);
    // Entries 3 and 4, codes 34 and 33, are the seek and the read whose parameters are checked
    // next; the indexes there depend on this order.
    EXPECT_EQ(codes, (std::vector<int32_t>{23, 25, 26, 34, 33, 11}));
    EXPECT_EQ(rt.trace()[3].params[1], 3u) << "the seek goes to the field's position";
    // "  some text  " is 2 + 4 + 1 + 4 + 2 = 13 bytes: the blanks are read too and trimmed
    // afterwards.
    EXPECT_EQ(rt.trace()[4].params[2], 13u) << "the read asks for the whole field";

    Argument empty = Text("", Form::Field);
    rt.clearTrace();
    ExpectText(Call("CTRIM", {empty}), "", "an empty field");
    codes.clear();
    for (const auto& e : rt.trace()) codes.push_back(e.code);
    // The same sequence without 34 and 33; the steps before them and the closing 11 still take
    // place.
    EXPECT_EQ(codes, (std::vector<int32_t>{23, 25, 26, 11})) << "nothing is read for an empty field";
}

TEST_F(TextArguments, TextThatIsNoTextGivesTheDefaultAndRaisesNothing) {
    rt.variables().assign("number", Value::Integer(7));
    rt.variables().assign("flag", Value::Logical(true));
    rt.variables().assign("money", Value::Currency(12345));
    rt.variables().assign("vtext", Value::Text(" a,b ", 'V'));
    for (const Argument& arg :
         {Argument{Value::Integer(7)}, Argument{Value::Number(2.5, 1)}, Argument{Value::Logical(false)},
          Argument{Value::Currency(1)}, Argument{Value::None()}, Argument{VariableArg{"number"}},
          Argument{VariableArg{"flag"}}, Argument{VariableArg{"money"}}, Argument{VariableArg{"never set"}}}) {
        ExpectText(Call("CTRIM", {arg}), "", "CTRIM");
        ExpectInteger(Call("TOKENCOUNT", {arg}), 0, "TOKENCOUNT");
        ExpectInteger(Call("ATDELIM", {arg}), 0, "ATDELIM");
        ExpectText(Call("AFTERATC", {Value::Text(","), arg, Value::Integer(1)}), "", "AFTERATC");
    }
    ExpectInteger(Call("TOKENCOUNT", {VariableArg{"vtext"}}), 2, "a variable holding a V value");
    ExpectInteger(Call("TOKENCOUNT", {Value::Text(" a,b ", 'V')}), 2, "a V value");
}

// A host service may run another command before it answers; the command waiting for it
// must go on with its own text, whatever the other one did meanwhile.
TEST_F(TextArguments, ACommandRunInsideAHostServiceLeavesTheWaitingOneAlone) {
    // Each outer command takes a field, because only a field is read through the service in which
    // the inner command runs. Inner and outer texts differ, so a buffer shared between the two
    // would show in one of the results.
    const struct {
        const char* command;
        tav::CommandHandler inner;
        std::vector<Value> innerArgs;
        Value innerResult;
        // A plain function pointer, so the lambdas cannot capture the fixture and receive it as a
        // parameter instead.
        std::vector<Argument> (*outerArgs)(TextHost&);
        Value outerResult;
        // clang-format off
    } cases[] = {
        {"CTRIM", &tav::CTRIM, {Value::Text("  other text  "), Value::Integer(2)}, Value::Text("other text"),
         [](TextHost& t) { return std::vector<Argument>{t.Text("  Mine  ", Form::Field), Value::Integer(1)}; },
         Value::Text("MINE")},
        {"BEFOREATC", &tav::AFTERATC, {Value::Text(":"), Value::Text("left:right")}, Value::Text("right"),
         [](TextHost& t) { return std::vector<Argument>{Value::Text("="), t.Text("key = value", Form::Field)}; },
         Value::Text("key")},
        {"ATDELIM", &tav::TOKENCOUNT, {Value::Text("a,b,c,d")}, Value::Integer(4),
         [](TextHost& t) {
             // The semicolon follows three letters, so its position is 4.
             return std::vector<Argument>{t.Text("abc;def", Form::Field), Value::Text(";"), Value::Integer(1)};
         },
         Value::Integer(4)},
        {"TOKENCOUNT", &tav::ATNONALNUM, {Value::Text("ab cd")}, Value::Integer(3),
         [](TextHost& t) { return std::vector<Argument>{t.Text("x;y", Form::Field)}; }, Value::Integer(2)},
    };
    // clang-format on
    for (const auto& c : cases) {
        // Built before the inner command is hooked in, so that making the field cannot set it off.
        std::vector<Argument> args = c.outerArgs(*this);
        Value inner;
        // The lambda holds references to inner and c, and both outlive the call below. The inner
        // command is run by its handler while the outer one is still waiting for its read.
        DuringService(tav::ServiceReadChannel, [&] { inner = Nested(c.inner, c.innerArgs); });
        CallResult r = Call(c.command, args);
        EXPECT_EQ(r.error, 0) << c.command;
        EXPECT_EQ(r.value.type, c.outerResult.type) << c.command;
        // Text and integer are both compared whatever the type, so the member a result does not
        // use must match the expected value's as well.
        EXPECT_EQ(r.value.text, c.outerResult.text) << c.command;
        EXPECT_EQ(r.value.integer, c.outerResult.integer) << c.command;
        // If the inner command had not run, inner would still be as it was declared, so these two
        // checks also show that the nesting took place.
        EXPECT_EQ(inner.text, c.innerResult.text) << c.command << ": the inner command";
        EXPECT_EQ(inner.integer, c.innerResult.integer) << c.command << ": the inner command";
    }
}

}  // namespace
}  // namespace tavtest
