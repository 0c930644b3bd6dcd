// The save writer against a recording sink: order kept, saves queued during a commit gathered
// into the next one, Flush and the destructor waiting for the commits, and where each call runs.
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <thread>

#include "engine/SaveWriter.h"

namespace engine {
namespace {

using Mode = SaveWriter::Mode;

// What the sink saw, shared with the test; the sink itself belongs to the writer.
struct Record {
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<std::vector<int>> batches;  // the int values of each commit
  std::vector<std::thread::id> threads;   // Start, each Commit and the destructor, in order
  bool holdCommits = false;               // while true, a commit waits before it returns
  int commitsEntered = 0;
};

class RecordingSink final : public SaveWriter::Sink {
 public:
  explicit RecordingSink(Record& record) : record_(record) {}
  ~RecordingSink() override { Note(); }
  bool Start() override {
    Note();
    return true;
  }
  void Commit(const std::vector<SaveWriter::Entry>& batch) override {
    std::unique_lock<std::mutex> lock(record_.mutex);
    record_.threads.push_back(std::this_thread::get_id());
    ++record_.commitsEntered;
    record_.changed.notify_all();
    record_.changed.wait(lock, [&] { return !record_.holdCommits; });
    std::vector<int> values;
    for (const SaveWriter::Entry& entry : batch) values.push_back(std::get<int>(entry.value));
    record_.batches.push_back(values);
  }

 private:
  void Note() {
    std::lock_guard<std::mutex> lock(record_.mutex);
    record_.threads.push_back(std::this_thread::get_id());
  }
  Record& record_;
};

std::vector<int> Flattened(const Record& record) {
  std::vector<int> all;
  for (const auto& batch : record.batches) all.insert(all.end(), batch.begin(), batch.end());
  return all;
}

TEST(SaveWriterTest, SavesQueuedDuringACommitGoTogetherIntoTheNextOneInOrder) {
  Record record;
  SaveWriter writer(std::make_unique<RecordingSink>(record), Mode::Thread);
  ASSERT_TRUE(writer.WaitForStart());
  {
    std::unique_lock<std::mutex> lock(record.mutex);
    record.holdCommits = true;
  }
  writer.Push("best", 1);
  {
    std::unique_lock<std::mutex> lock(record.mutex);
    record.changed.wait(lock, [&] { return record.commitsEntered == 1; });
  }
  for (int v = 2; v <= 6; ++v) writer.Push("best", v);
  {
    std::lock_guard<std::mutex> lock(record.mutex);
    record.holdCommits = false;
  }
  record.changed.notify_all();
  writer.Flush();
  std::lock_guard<std::mutex> lock(record.mutex);
  EXPECT_EQ(record.batches, (std::vector<std::vector<int>>{{1}, {2, 3, 4, 5, 6}}));
}

// Over both modes: after Flush every save is committed in push order; the destructor commits
// what is still queued; every sink call runs off the caller's thread or on it, by mode.
class SaveWriterModes : public testing::TestWithParam<Mode> {};

TEST_P(SaveWriterModes, FlushAndTheDestructorCommitEverySaveInOrderOnTheModesThread) {
  constexpr int kSaves = 300;
  Record record;
  std::vector<int> expected;
  {
    SaveWriter writer(std::make_unique<RecordingSink>(record), GetParam());
    for (int v = 0; v < kSaves; ++v) {
      writer.Push("k" + std::to_string(v % 3), v);
      expected.push_back(v);
      if (v == kSaves / 2) {
        writer.Flush();
        std::lock_guard<std::mutex> lock(record.mutex);
        EXPECT_EQ(Flattened(record), expected) << "Flush returned before a commit ended";
      }
    }
  }  // the rest is only queued here (Thread): the destructor must write it
  EXPECT_EQ(Flattened(record), expected);
  const bool onCaller = GetParam() == Mode::InCall;
  ASSERT_GE(record.threads.size(), 3u);  // Start, at least one commit, the destructor
  for (const std::thread::id& id : record.threads) {
    EXPECT_EQ(id == std::this_thread::get_id(), onCaller);
  }
  if (onCaller) {
    EXPECT_EQ(record.batches.size(), static_cast<size_t>(kSaves));
  }
}

TEST_P(SaveWriterModes, AStartAtTheFirstSaveRunsJustBeforeItAndNeverWithoutOne) {
  for (const int saves : {0, 2}) {
    SCOPED_TRACE(saves);
    Record record;
    {
      SaveWriter writer(std::make_unique<RecordingSink>(record), GetParam(),
                        SaveWriter::Start::AtFirstSave);
      writer.Flush();
      {
        std::lock_guard<std::mutex> lock(record.mutex);
        EXPECT_TRUE(record.threads.empty()) << "started before any save";
      }
      for (int v = 0; v < saves; ++v) writer.Push("best", v);
      writer.Flush();
      std::lock_guard<std::mutex> lock(record.mutex);
      EXPECT_EQ(Flattened(record), (saves ? std::vector<int>{0, 1} : std::vector<int>{}));
      // Start, then the commits (one or two, by mode).
      EXPECT_EQ(record.threads.size(), saves ? record.batches.size() + 1 : 0u);
    }
    EXPECT_EQ(record.threads.size(), saves ? record.batches.size() + 2 : 1u);  // + the destructor
  }
}

INSTANTIATE_TEST_SUITE_P(Writers, SaveWriterModes, testing::Values(Mode::Thread, Mode::InCall),
                         [](const testing::TestParamInfo<Mode>& info) {
                           return info.param == Mode::Thread ? "Thread" : "InCall";
                         });

}  // namespace
}  // namespace engine
