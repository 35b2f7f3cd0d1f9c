/*
 * Runs the command ADDS2TOS1 against simulated hosts and checks that it appends the text of its
 * second argument to the variable named by its first, with line breaks chosen by an optional third
 * argument. Most tests put a variable in the fixture's runtime, run the command through Call, then
 * look at the variable, the error number and the trace of services requested. The result reaches
 * the variable through a store request, so a run that fails before or at that store must leave the
 * old text. The last test builds the argument block by hand and answers the services itself, to
 * present values the fixture does not. Armed faults and the allocation limit outlast a single
 * call, so they are reset after use.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "bridge/abi.h"
#include "bridge/commands.h"
#include "bridge/services.h"
#include "bridge_host.h"
#include "platform/win32.h"
#include "text_host.h"

using namespace tavtest;
using tavhost::Argument;
using tavhost::CallResult;
using tavhost::FieldArg;
using tavhost::Value;
using tavhost::VariableArg;

namespace {

// Keeps the literal's full length, so an embedded NUL survives. Building the string from a plain
// pointer would stop at the NUL and lose the space that follows it.
std::string operator""_t(const char* s, size_t n) { return std::string(s, n); }

// One row of the append table. An empty options means the third argument is left out of the call,
// which is a different call from passing 0.
struct AppendCase {
    const char* label;
    std::string old;
    std::string addition;
    std::optional<int32_t> options;
    std::string expected;
};

// Lets the test framework print a row by its label when a case fails.
std::ostream& operator<<(std::ostream& os, const AppendCase& c) { return os << c.label; }

const std::vector<AppendCase>& AppendCases() {
    // Bit 1 asks for a break before the addition, bit 2 for one after it, and bit 4 makes those
    // breaks a lone CR instead of CR LF. The break before is dropped when the old text is empty,
    // so 7 on an empty text gives "de\r". Other bits have no effect: -1 acts like 7, and 8 | 16 |
    // 256 acts like 0. An empty addition adds no breaks either.
    static const std::vector<AppendCase> cases = {
        {"plain", "abc", "de", std::nullopt, "abcde"},
        {"options 0", "abc", "de", 0, "abcde"},
        {"break before", "abc", "de", 1, "abc\r\nde"},
        {"no break before an empty text", "", "de", 1, "de"},
        {"break after", "abc", "de", 2, "abcde\r\n"},
        {"break after, empty text", "", "de", 2, "de\r\n"},
        {"breaks on both sides", "abc", "de", 3, "abc\r\nde\r\n"},
        {"CR alone changes nothing by itself", "abc", "de", 4, "abcde"},
        {"CR alone after", "abc", "de", 6, "abcde\r"},
        {"CR alone before", "abc", "de", 5, "abc\rde"},
        {"CR alone on both sides", "", "de", 7, "de\r"},
        {"unlisted bits are ignored", "abc", "de", 8 | 16 | 256, "abcde"},
        {"every bit", "abc", "de", -1, "abc\rde\r"},
        {"nothing trimmed, NUL kept", "a", "  x\r\n\0 "_t, 0, "a  x\r\n\0 "_t},
        {"empty addition changes nothing", "abc", "", 3, "abc"},
        {"empty addition to an empty text", "", "", 2, ""},
    };
    return cases;
}

using AppendCommand = TextHostCases<AppendCase>;

// Each row runs once per form of addition, since a value, a variable and a field must all give the
// same text.
TEST_P(AppendCommand, AppendsEveryFormOfAddition) {
    const AppendCase& c = GetParam();
    for (Form form : {Form::Value, Form::Variable, Form::Field}) {
        SCOPED_TRACE(std::string("addition as ") + FormName(form));
        // The previous pass has already changed the target, so it is set back to the old text for
        // each form.
        rt.variables().assign("target", Value::Text(c.old));
        std::vector<Argument> args = {VariableArg{"target"}, Text(c.addition, form)};
        if (c.options) args.push_back(Value::Integer(*c.options));
        CallResult r = Call("ADDS2TOS1", args);
        EXPECT_EQ(r.error, 0);
        EXPECT_FALSE(r.value.hasValue()) << "the command returns nothing";
        EXPECT_EQ(Count(tav::ServiceReturnValue), 0);
        const Value* now = rt.variables().value("target");
        // Stops the test here if the variable is gone, because the next lines dereference the
        // pointer.
        ASSERT_NE(now, nullptr);
        EXPECT_EQ(now->type, 'C');
        EXPECT_EQ(now->text, c.expected);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, AppendCommand, ::testing::ValuesIn(AppendCases()));

using AppendArguments = TextHost;

// The letter 'V' has to survive the append; the table above starts from a default text and expects
// 'C'.
TEST_F(AppendArguments, TheTargetKeepsItsTypeLetter) {
    rt.variables().assign("target", Value::Text("ab", 'V'));
    EXPECT_EQ(Call("ADDS2TOS1", {VariableArg{"target"}, Value::Text("c")}).error, 0);
    EXPECT_EQ(rt.variables().value("target")->type, 'V');
    EXPECT_EQ(rt.variables().value("target")->text, "abc");
}

// Both arguments name the same variable, so the addition must be the old "ab" and not the text
// while it is growing. With a break before, the result is "ab", CR LF, "ab".
TEST_F(AppendArguments, AVariableAppendedToItself) {
    rt.variables().assign("target", Value::Text("ab"));
    EXPECT_EQ(Call("ADDS2TOS1", {VariableArg{"target"}, VariableArg{"target"}, Value::Integer(1)}).error, 0);
    EXPECT_EQ(rt.variables().value("target")->text, "ab\r\nab");
}

TEST_F(AppendArguments, AFieldIsReadStraightIntoTheGrownValueAfterTheTargetIsLoaded) {
    rt.variables().assign("target", Value::Text("abc"));
    CallResult r = Call("ADDS2TOS1", {VariableArg{"target"}, Field("de")});
    EXPECT_EQ(r.error, 0);
    EXPECT_EQ(rt.variables().value("target")->text, "abcde");
    // The whole sequence is compared, so an extra, missing or reordered request fails. The target
    // is loaded first, the field is located and measured before it is read, and the store comes
    // last.
    EXPECT_EQ(Services(),
              (std::vector<int32_t>{tav::ServiceLoadReference, tav::ServiceGetAreaChannel, tav::ServiceGetFieldOffset,
                                    tav::ServiceGetFieldLength, tav::ServiceSeekChannel, tav::ServiceReadChannel,
                                    tav::ServiceStoreReference}));
    // Index 5 is the read in the sequence above; 0 and 6, used below, are the load and the store.
    // These indexes must follow any change to that sequence.
    const tavhost::TraceEntry& read = rt.trace()[5];
    EXPECT_EQ(read.params[2], 2u) << "the field's size";
    EXPECT_EQ(read.params[3], 1u);
    EXPECT_EQ(rt.trace()[6].params[1], rt.trace()[0].params[1]) << "the loaded record itself is stored back";
}

// Values passed directly that are not text count as nothing to append, unlike a number held in a
// variable, which raises 302 in the failure table below. Options 3 would add two breaks, so the
// unchanged "abc" and the absence of a store show that the command stops before applying them.
TEST_F(AppendArguments, NothingToAppendIsNoError) {
    const std::vector<Argument> additions = {Value::Integer(5),
                                             Value::Number(1.5, 1),
                                             Value::Logical(true),
                                             Value::Currency(10000),
                                             Value::None(),
                                             Value::Text(""),
                                             Field("")};
    for (const Argument& addition : additions) {
        rt.variables().assign("target", Value::Text("abc"));
        CallResult r = Call("ADDS2TOS1", {VariableArg{"target"}, addition, Value::Integer(3)});
        EXPECT_EQ(r.error, 0);
        EXPECT_EQ(rt.variables().value("target")->text, "abc");
        EXPECT_EQ(Count(tav::ServiceStoreReference), 0);
    }
}

// A field as the target raises 302 when there is text to add, as the table below shows. Here the
// empty value ends the command first, so no error is raised and no service is requested.
TEST_F(AppendArguments, AnEmptyValueEndsTheCommandBeforeTheTargetIsLookedAt) {
    CallResult r = Call("ADDS2TOS1", {Field("x"), Value::Text("")});
    EXPECT_EQ(r.error, 0);
    EXPECT_TRUE(rt.trace().empty());
}

TEST_F(AppendArguments, FailuresLeaveTheVariableAsItWas) {
    struct Case {
        const char* label;
        // Called inside the loop, so a row's faults and extra variables come into being only when
        // that row runs.
        std::function<std::vector<Argument>()> setUp;  // the arguments, after any fault is armed
        // A negative result from the host comes out as its positive number, for example -1003 as
        // 1003. Arguments of the wrong kind give 302 and a short read gives 182.
        int32_t error;
    };
    // clang-format off
    const std::vector<Case> cases = {
        {"a variable holding a number as the addition",
         [&] { return std::vector<Argument>{VariableArg{"target"}, Variable("n", Value::Integer(1))}; }, 302},
        {"a variable holding no value as the addition",
         [&] { return std::vector<Argument>{VariableArg{"target"}, VariableArg{"fresh"}}; }, 302},
        {"a target holding a number",
         [&] {
             rt.variables().assign("number", Value::Integer(7));
             return std::vector<Argument>{VariableArg{"number"}, Value::Text("x")};
         },
         302},
        {"a target holding no value", [&] { return std::vector<Argument>{VariableArg{"empty"}, Value::Text("x")}; }, 302},
        {"a field as the target", [&] { return std::vector<Argument>{Field("old"), Value::Text("x")}; }, 302},
        {"a field as the target of a field", [&] { return std::vector<Argument>{Field("old"), Field("x")}; }, 302},
        {"a target holding a number, the addition an empty field",
         [&] {
             // An empty field does not end the command early as an empty value does: the target's
             // type is checked first, so the number still raises 302.
             rt.variables().assign("number", Value::Integer(7));
             return std::vector<Argument>{VariableArg{"number"}, Field("")};
         },
         302},
        {"a value as the target", [&] { return std::vector<Argument>{Value::Text("old"), Value::Text("x")}; }, 302},
        {"the target cannot be loaded",
         [&] {
             rt.faults().load = -5;
             return std::vector<Argument>{VariableArg{"target"}, Value::Text("x")};
         },
         5},
        {"the addition cannot be loaded",
         [&] {
             rt.faults().load = -6;
             return std::vector<Argument>{VariableArg{"target"}, Text("x", Form::Variable)};
         },
         6},
        {"the field's offset is refused",
         [&] {
             rt.faults().fieldOffset = -1003;
             return std::vector<Argument>{VariableArg{"target"}, Field("x")};
         },
         1003},
        {"the field reads short",
         [&] {
             rt.faults().shortRead = true;
             return std::vector<Argument>{VariableArg{"target"}, Field("xyz"), Value::Integer(3)};
         },
         182},
        {"the store is refused",
         [&] {
             // By now the longer text has been put together, but the variable changes only if the
             // host accepts the store.
             rt.faults().store = -1005;
             return std::vector<Argument>{VariableArg{"target"}, Value::Text("x"), Value::Integer(3)};
         },
         1005},
        {"the store of a field addition is refused",
         [&] {
             rt.faults().store = -1004;
             return std::vector<Argument>{VariableArg{"target"}, Field("x")};
         },
         1004},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        rt.variables().assign("target", Value::Text("abc"));
        std::vector<Argument> args = c.setUp();
        CallResult r = Call("ADDS2TOS1", args);
        EXPECT_EQ(r.error, c.error);
        EXPECT_FALSE(r.value.hasValue());
        EXPECT_EQ(rt.variables().value("target")->text, "abc");
        // Disarms the row's fault before the next one. Left armed, the load fault of -6 would end
        // the field offset row with 6 instead of 1003.
        rt.faults() = tavhost::Faults{};
    }
}

TEST_F(AppendArguments, ATargetThatCannotGrowRaises182) {
    rt.variables().assign("target", Value::Text("abc"));
    FieldArg big = Field(std::string(200, 'x'));  // read through the channel: no block of the host's
    // Set after the variable and the field exist, so it bears on the command alone. The grown text
    // needs 3 + 200 = 203 bytes, over the limit of 100, and the command must give up before
    // reading the field.
    NativeSetAllocationLimit(100);
    CallResult r = Call("ADDS2TOS1", {VariableArg{"target"}, big});
    // Zero lifts the limit, so later tests can allocate again.
    NativeSetAllocationLimit(0);
    EXPECT_EQ(r.error, 182);
    EXPECT_EQ(rt.variables().value("target")->text, "abc");
    EXPECT_EQ(Count(tav::ServiceReadChannel), 0);
}

// A host may hand over an empty text without a block; the value then gets one, and
// without one to be had the command raises 182 and stores nothing. A length that the
// addition would carry past 4 GB is refused the same way before any block is sized.
TEST(AppendToAnEmptyValue, WithoutABlock) {
    // The addition with its trailing break is 4 bytes, so a limit of 3 refuses the block. In the
    // last row 0xFFFFFFFE + 4 wraps to 2 in 32 bits, which would size a block far too small; its
    // limit is 0, so the refusal can come only from the length.
    const struct {
        const char* label;
        uint32_t loadedLength;
        SIZE_T allocationLimit;
        std::string stored;
        uint32_t error;
    } cases[] = {{"a block for it", 0, 0, "de\r\n", 0},
                 {"no block to be had", 0, 3, "(nothing)", 182},
                 {"a length past 4 GB", 0xFFFFFFFEu, 0, "(nothing)", 182}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        BridgeHost host;
        host.attach();
        // A marker that tells "never stored" apart from an empty text being stored.
        std::string stored = "(nothing)";
        uint32_t raised = 0;
        // Plays the host: param1 carries the address of the value record for a load or a store, a
        // param0 of 0 reports success, and a raised error arrives in param0.
        host.onService = [&](tav::ServiceCall& s) {
            if (s.code == tav::ServiceLoadReference) {
                tav::HostValue v = tav::ZeroValue();
                v.type = 'C';
                v.length = c.loadedLength;
                std::memcpy(reinterpret_cast<void*>(static_cast<uintptr_t>(s.param1)), &v, sizeof v);
                s.param0 = 0;
            } else if (s.code == tav::ServiceStoreReference) {
                tav::HostValue v;
                std::memcpy(&v, reinterpret_cast<const void*>(static_cast<uintptr_t>(s.param1)), sizeof v);
                tav::LockedHandle block(v.handle);
                // Copied out by length while the block is locked, so the later check does not
                // depend on the block outliving the request.
                stored.assign(block.chars(), v.length);
                s.param0 = 0;
            } else if (s.code == tav::ServiceRaiseError) {
                raised = s.param0;
            }
        };
        tav::ArgBlock* args = host.args();
        args->count = 3;
        args->arg(1).ref.type = 'R';
        args->arg(1).ref.where = 0;
        // Exactly two bytes with no terminator, so the command has to go by the length. The test
        // owns this block and frees it after the call, so the command must not.
        tav::MemHandle addition = tav::AllocHandle(2);
        std::memcpy(tav::HandlePointer(addition), "de", 2);
        tav::HostValue value = tav::ZeroValue();
        value.type = 'C';
        value.length = 2;
        value.handle = addition;
        std::memcpy(&args->arg(2).value, &value, sizeof value);
        tav::HostValue options = tav::ZeroValue();
        options.type = 'I';
        // Asks for a break after the addition, which turns "de" into "de\r\n".
        options.intValue = 2;
        std::memcpy(&args->arg(3).value, &options, sizeof options);

        NativeSetAllocationLimit(c.allocationLimit);
        host.request(tav::RequestCallHandler, 0, 0, reinterpret_cast<void*>(&tav::ADDS2TOS1));
        NativeSetAllocationLimit(0);
        EXPECT_EQ(stored, c.stored);
        EXPECT_EQ(raised, c.error);
        tav::FreeHandle(addition);
        // With the addition's block freed, a slot still in use would be a block the command left
        // behind, on success or on failure. The scan starts at slot 1.
        for (uint32_t i = 1; i < host.handles()->capacity; ++i) EXPECT_EQ(host.handles()->block(i), 0u) << "slot " << i;
    }
}

}  // namespace
