// The writing thread: jobs run in the order posted and off the poster's thread; Wait returns
// once every posted job has run; the end runs what is left; a job posted to a thread that went
// to sleep runs without waiting for anything else to wake it.
#include "session/job_thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace fenrola {
namespace {

using namespace std::chrono_literals;

TEST(JobThread, runsJobsInOrderOffThePostersThreadAndWaitSeesThemDone) {
    std::vector<int> done;  // touched by the jobs, read here only after Wait
    std::thread::id ran_on;
    JobThread thread(1h);  // a poll that never comes: Wait must fetch the jobs itself
    for (int i = 0; i < 100; ++i)
        thread.Post([&done, &ran_on, i] {
            done.push_back(i);
            ran_on = std::this_thread::get_id();
        });
    thread.Wait();
    ASSERT_EQ(done.size(), 100u);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(done[static_cast<std::size_t>(i)], i);
    EXPECT_NE(ran_on, std::this_thread::get_id());
    thread.Wait();  // nothing posted: returns at once
}

TEST(JobThread, endRunsEveryJobLeft) {
    std::atomic<int> done = 0;
    {
        JobThread thread(1h);
        for (int i = 0; i < 50; ++i) thread.Post([&done] { ++done; });
    }
    EXPECT_EQ(done, 50);
}

TEST(JobThread, aJobPostedWhileTheThreadSleepsRunsWithoutAPoll) {
    std::atomic<bool> done = false;
    JobThread thread(1h);
    thread.Post([] {});
    thread.Wait();
    std::this_thread::sleep_for(1200ms);  // past the pause after which the thread sleeps
    thread.Post([&done] { done = true; });
    const auto start = std::chrono::steady_clock::now();
    while (!done && std::chrono::steady_clock::now() - start < 10s)
        std::this_thread::sleep_for(1ms);
    EXPECT_TRUE(done);
}

TEST(JobThread, whileJobsKeepComingAPollFetchesThem) {
    std::atomic<int> done = 0;
    JobThread thread(5ms);
    thread.Post([&done] { ++done; });
    thread.Wait();  // the thread now polls for a second
    thread.Post([&done] { ++done; });
    const auto start = std::chrono::steady_clock::now();
    while (done < 2 && std::chrono::steady_clock::now() - start < 10s)
        std::this_thread::sleep_for(1ms);
    EXPECT_EQ(done, 2);
}

}  // namespace
}  // namespace fenrola
