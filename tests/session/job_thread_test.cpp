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

// Both pauses are chosen so that only one way can fetch the second job: the thread goes to sleep
// right after a job and never polls, or never sleeps and only polls. The wait below only bounds a
// hang; nothing depends on how long a job takes.
bool RunsWithin10s(const std::atomic<int>& done, int expected) {
    const auto start = std::chrono::steady_clock::now();
    while (done < expected && std::chrono::steady_clock::now() - start < 10s)
        std::this_thread::sleep_for(1ms);
    return done == expected;
}

TEST(JobThread, aJobPostedWhileTheThreadSleepsRunsWithoutAPoll) {
    std::atomic<int> done = 0;
    JobThread thread(/*poll=*/24h, /*pause=*/0ms);
    thread.Post([&done] { ++done; });
    thread.Wait();  // the thread holds its lock from the job's end until it sleeps
    thread.Post([&done] { ++done; });
    EXPECT_TRUE(RunsWithin10s(done, 2));
}

TEST(JobThread, whileJobsKeepComingAPollFetchesThem) {
    std::atomic<int> done = 0;
    JobThread thread(/*poll=*/5ms, /*pause=*/24h);
    thread.Post([&done] { ++done; });
    thread.Wait();  // the thread now polls and is never woken
    thread.Post([&done] { ++done; });
    EXPECT_TRUE(RunsWithin10s(done, 2));
}

}  // namespace
}  // namespace fenrola
