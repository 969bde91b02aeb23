// The shut-down's wait for the threads that outlive the windows: it returns once the last one
// has ended, and gives up, telling so, when one keeps running past the bound.

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "app/WorkerThreads.h"
#include "ui/dialogs/NetworkDetectionPass.h"

using namespace std::chrono_literals;

TEST(WorkerThreadsTest, TheShutDownWaitsForTheNetworkToolsProbes) {
    ASSERT_FALSE(WorkerThreadsRunning());

    network_detection::ThreadStarted();
    EXPECT_TRUE(WorkerThreadsRunning());
    EXPECT_FALSE(WaitForWorkerThreads(20ms));

    std::thread probe([] { network_detection::ThreadEnded(); });
    EXPECT_TRUE(WaitForWorkerThreads(10s));
    probe.join();
    EXPECT_FALSE(WorkerThreadsRunning());
}
