#include <gtest/gtest.h>

#include "core/QueltSDKHelper.h"

namespace {

// That the bridge reaches nothing is shown by a whole run of the program against the
// telemetry service (tests/app/StartupTelemetryTest.cpp).

TEST(TelemetryBridgeTest, NamesTheTwelveTimedProcessesInGbk) {
    EXPECT_EQ(QueltSDKHelper::TimedProcessName(10), "\xb5\xc7\xc2\xbc\xd1\xd3\xca\xb1");
    EXPECT_EQ(QueltSDKHelper::TimedProcessName(21),
              "\xce\xd2\xb5\xc4\xb2\xbf\xc3\xc5\xbc\xd3\xd4\xd8\xd1\xd3\xb3\xd9");
    EXPECT_EQ(QueltSDKHelper::TimedProcessName(9), "");
    EXPECT_EQ(QueltSDKHelper::TimedProcessName(22), "");
}

}  // namespace
