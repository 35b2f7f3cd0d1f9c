// A call built once and run many times: each run's result is its own, although the
// result's storage is kept from one run to the next.
#include <gtest/gtest.h>

#include "host/runtime.h"

using namespace tavhost;

namespace {

TEST(RepeatedCall, EachRunAnswersForTheVariableAsItIsThen) {
    Runtime rt(&DispatchAPI);
    rt.variables().assign("v", Value::Text("  first  "));
    {
        RepeatedCall trim(rt, "ctrim", {VariableArg{"v"}});
        struct Step {
            Value value;
            std::optional<int32_t> loadFault;
            char type;  // of the result, 0 for none
            std::string text;
            int32_t error;
        };
        const Step steps[] = {
            {Value::Text("  a longer text than the rest  "), {}, 'C', "a longer text than the rest", 0},
            {Value::Text(" xy "), {}, 'C', "xy", 0},
            {Value::Text("   "), {}, 'C', "", 0},
            {Value::Integer(5), {}, 'C', "", 0},
            {Value::Text("kept"), -HostErrorNoVariable, 0, "", HostErrorNoVariable},
            {Value::Text("\tlast\r\n"), {}, 'C', "last", 0},
        };
        for (const Step& step : steps) {
            SCOPED_TRACE(step.text);
            rt.variables().assign("v", step.value);
            if (step.loadFault) rt.faults().load = *step.loadFault;
            const CallResult& result = trim.run();
            EXPECT_EQ(result.error, step.error);
            EXPECT_EQ(result.value.type, step.type);
            EXPECT_EQ(result.value.text, step.text);
            EXPECT_TRUE(trim.tableClean());
        }
        // The runs leave no trace; an ordinary call afterwards does.
        EXPECT_TRUE(rt.trace().empty());
    }
    EXPECT_EQ(rt.call("ctrim", {VariableArg{"v"}}).value.text, "last");
    EXPECT_FALSE(rt.trace().empty());
    // The repeated call's argument blocks went with it.
    EXPECT_TRUE(rt.lastHandleReport().clean());
}

TEST(RepeatedCall, KeepsItsValueArgumentsAcrossRuns) {
    Runtime rt(&DispatchAPI);
    RepeatedCall cut(rt, "beforeatc", {Value::Text(","), Value::Text(" one, two ")});
    for (int i = 0; i < 3; ++i) EXPECT_EQ(cut.run().value.text, "one");
    EXPECT_THROW(RepeatedCall(rt, "nosuch", {}), UsageError);
}

}  // namespace
