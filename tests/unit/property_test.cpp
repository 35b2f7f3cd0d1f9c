/*
 * Runs one table of names and lines through the property matcher twice: directly on bytes, then as
 * the I2PROPERTY command through the host. Both must give the same expected number, so a case that
 * fails only in the second run points at the handling of arguments. The last tests cover arguments
 * that give no text.
 */
#include <gtest/gtest.h>

#include "bridge/abi.h"
#include "property_cases.h"
#include "text/property.h"
#include "text_bytes.h"
#include "text_host.h"

using namespace tav;
using namespace tavtest;

namespace {

using tavtest::Bytes;
using tavtest::Length;

// --- the matching alone -----------------------------------------------------------

class PropertyMatch : public ::testing::TestWithParam<PropertyCase> {};

TEST_P(PropertyMatch, Matches) {
    const PropertyCase& c = GetParam();
    EXPECT_EQ(MatchProperty(Bytes(c.name), Length(c.name), Bytes(c.line), Length(c.line)), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, PropertyMatch, ::testing::ValuesIn(PropertyCases()));

}  // namespace

// --- the command through the host ---------------------------------------------------

namespace {

using tavhost::Argument;
using tavhost::CallResult;
using tavhost::Value;

using PropertyCommand = TextHostCases<PropertyCase>;

TEST_P(PropertyCommand, MatchesInEveryForm) {
    const PropertyCase& c = GetParam();
    // Name and line can arrive in different forms, so each case runs for every listed pair; the
    // trace names the pair that failed.
    for (const FormPair& forms : FormPairs()) {
        SCOPED_TRACE(std::string("name as ") + FormName(forms.first) + ", line as " + FormName(forms.second));
        ExpectInteger(Call("I2PROPERTY", {Text(c.name, forms.first), Text(c.line, forms.second)}), c.expected, "");
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, PropertyCommand, ::testing::ValuesIn(PropertyCases()));

using PropertyArguments = TextHost;

TEST_F(PropertyArguments, NoTextMatchesNothing) {
    const std::vector<Argument> others = {Value::Integer(1), Value::None(), Variable("n", Value::Integer(1)),
                                          Field("")};
    // Each value is tried on both sides, against a partner that is proper text.
    for (const Argument& other : others) {
        EXPECT_EQ(Call("I2PROPERTY", {other, Value::Text("Caption = 1")}).value.integer, 0);
        EXPECT_EQ(Call("I2PROPERTY", {Value::Text("Caption"), other}).value.integer, 0);
    }
}

TEST_F(PropertyArguments, TheLineIsNotReadWhenTheNameGivesNoText) {
    // The line is a field because fetching one would call the counted host service; zero calls
    // show that the command stopped at the name.
    CallResult r = Call("I2PROPERTY", {Value::Integer(1), Text("Caption = 1", Form::Field)});
    EXPECT_EQ(r.value.integer, 0);
    EXPECT_EQ(Count(tav::ServiceGetAreaChannel), 0);
}

}  // namespace
