/*
 * Pins the command table's row count, so adding or removing a command means updating the number
 * here.
 */
#include <gtest/gtest.h>
#include "bridge/commands.h"
TEST(Smoke, TableHas44Rows) { EXPECT_EQ(tav::Commands.count, 44); }
