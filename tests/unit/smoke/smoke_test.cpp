/*
 * Checks that a test program starts and reaches the Windows API.
 */
#include <gtest/gtest.h>
#include <windows.h>
TEST(Smoke, RunsUnderWine) {
    EXPECT_NE(GetCurrentProcessId(), 0u);
}
