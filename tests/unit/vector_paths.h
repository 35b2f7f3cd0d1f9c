// What the tests of the vector scans share: a fixture that runs a test on each vector path,
// skipping, by name, a path this processor lacks.
#pragma once

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "text/vector_scan.h"

namespace tav {
inline void PrintTo(VectorPath path, std::ostream* os) { *os << VectorPathName(path); }
}  // namespace tav

namespace tavtest {

// A test on one vector path: instantiate it over tav::EveryVectorPath with VectorPathTestName.
class OnVectorPath : public ::testing::TestWithParam<tav::VectorPath> {
protected:
    void SetUp() override {
        if (!tav::UseVectorPath(GetParam()))
            GTEST_SKIP() << "this processor or system has no " << tav::VectorPathName(GetParam())
                         << ": its kernels cannot run here";
    }
    void TearDown() override { EXPECT_TRUE(tav::UseVectorPath(tav::BestVectorPath())); }
};

inline std::string VectorPathTestName(const ::testing::TestParamInfo<tav::VectorPath>& info) {
    return tav::VectorPathName(info.param);
}

}  // namespace tavtest
