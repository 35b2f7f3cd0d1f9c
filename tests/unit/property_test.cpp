#include <gtest/gtest.h>

#include "property_cases.h"
#include "text/property.h"

using namespace tav;
using namespace tavtest;

namespace {

const uint8_t* Bytes(const std::string& s) { return reinterpret_cast<const uint8_t*>(s.data()); }
int32_t Length(const std::string& s) { return static_cast<int32_t>(s.size()); }

// --- the matching alone -----------------------------------------------------------

class PropertyMatch : public ::testing::TestWithParam<PropertyCase> {};

TEST_P(PropertyMatch, Matches) {
    const PropertyCase& c = GetParam();
    EXPECT_EQ(MatchProperty(Bytes(c.name), Length(c.name), Bytes(c.line), Length(c.line)), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, PropertyMatch, ::testing::ValuesIn(PropertyCases()));

}  // namespace
