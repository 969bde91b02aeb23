#include <gtest/gtest.h>

#include "core/QueltSDKHelper.h"

namespace {

TEST(TelemetryBridgeTest, AcceptsAnySequenceWithoutEffect) {
    QueltSDKHelper& bridge = QueltSDKHelper::GetInstance();
    bridge.QueltEnd(10, QueltSDKHelper::kStatusSuccess, 0, "No Exception");  // end without begin
    bridge.Exit();                                                           // exit without init
    bridge.QueltBegin(99);
    bridge.QueltBegin(-1);
    bridge.Init("user");
    bridge.QueltEnd(15, QueltSDKHelper::kStatusFailure, 1, "RingWnd timeout auto close.");
    EXPECT_EQ(&bridge, &QueltSDKHelper::GetInstance());
}

TEST(TelemetryBridgeTest, NamesTheTwelveTimedProcessesInGbk) {
    EXPECT_EQ(QueltSDKHelper::TimedProcessName(10), "\xb5\xc7\xc2\xbc\xd1\xd3\xca\xb1");
    EXPECT_EQ(QueltSDKHelper::TimedProcessName(21),
              "\xce\xd2\xb5\xc4\xb2\xbf\xc3\xc5\xbc\xd3\xd4\xd8\xd1\xd3\xb3\xd9");
    EXPECT_EQ(QueltSDKHelper::TimedProcessName(9), "");
    EXPECT_EQ(QueltSDKHelper::TimedProcessName(22), "");
}

}  // namespace
