// The serial worker: jobs run one at a time in the order posted, Wait returns only once the jobs
// posted before it have run, and the end of the worker runs what is still queued.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/SerialWorker.h"

namespace engine {
namespace {

class SerialWorkerTest : public testing::TestWithParam<SerialWorker::Mode> {};

TEST_P(SerialWorkerTest, JobsRunInOrderOneAtATimeAndWaitSeesThemDone) {
  std::vector<int> ran;
  std::atomic<int> running{0};
  bool overlapped = false;
  SerialWorker worker(GetParam());
  for (int i = 0; i < 200; ++i) {
    worker.Post([&, i] {
      if (running.fetch_add(1) != 0) overlapped = true;
      ran.push_back(i);
      running.fetch_sub(1);
    });
    if (i == 99) {
      worker.Wait();
      EXPECT_EQ(ran.size(), 100u) << "Wait returned before the jobs posted before it had run";
    }
  }
  worker.Wait();
  EXPECT_FALSE(overlapped);
  ASSERT_EQ(ran.size(), 200u);
  for (int i = 0; i < 200; ++i) EXPECT_EQ(ran[static_cast<size_t>(i)], i);
}

TEST_P(SerialWorkerTest, TheEndRunsWhatIsStillQueued) {
  std::vector<int> ran;
  {
    SerialWorker worker(GetParam());
    // The first job holds the worker up, so the others are still queued at the end.
    worker.Post([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      ran.push_back(0);
    });
    for (int i = 1; i < 5; ++i) worker.Post([&, i] { ran.push_back(i); });
  }
  EXPECT_EQ(ran, (std::vector<int>{0, 1, 2, 3, 4}));
}

TEST(SerialWorkerInCallTest, AJobRunsInsidePostOnTheCallersThread) {
  SerialWorker worker(SerialWorker::Mode::InCall);
  std::thread::id where;
  worker.Post([&] { where = std::this_thread::get_id(); });
  EXPECT_EQ(where, std::this_thread::get_id());
}

INSTANTIATE_TEST_SUITE_P(Modes, SerialWorkerTest,
                         testing::Values(SerialWorker::Mode::Thread, SerialWorker::Mode::InCall),
                         [](const auto& info) {
                           return info.param == SerialWorker::Mode::Thread ? "Thread" : "InCall";
                         });

}  // namespace
}  // namespace engine
