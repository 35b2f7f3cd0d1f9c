#include "memory_misuse.h"

#include <gtest/gtest.h>

namespace tavtest {
namespace {

ExpectMisuses* expected = nullptr;

}  // namespace

void CollectMisuse(NativeMemoryMisuse misuse, HGLOBAL mem, UINT lockCount) {
    if (expected != nullptr) {
        expected->seen_.push_back(misuse);
        return;
    }
    ADD_FAILURE() << "global memory misused: " << NativeMemoryMisuseName(misuse) << " (block " << mem << ", lock count "
                  << lockCount << ")";
}

namespace {
// Before any test runs, and for the whole program: a misuse outside a test fails the run too.
[[maybe_unused]] const NativeMemoryMisuseHandler installed = NativeOnMemoryMisuse(&CollectMisuse);
}  // namespace

ExpectMisuses::ExpectMisuses() : outer_(expected) { expected = this; }
ExpectMisuses::~ExpectMisuses() { expected = outer_; }

}  // namespace tavtest
