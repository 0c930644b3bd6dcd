// The file writer: a write on the game thread only hands the content over, the writer's thread
// replaces the file (syncs included), a content overtaken while another is written is skipped,
// and the content still waiting at the end is written before the writer goes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/FileWriter.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// Records each write's bytes and each sync's thread; can hold the writer in its next sync until
// released, to see what the game thread does meanwhile.
class WatchedOps final : public FileOps {
 public:
  ssize_t Write(int fd, const void* data, size_t size) override {
    {
      std::lock_guard lock(mutex_);
      written_.emplace_back(static_cast<const char*>(data), size);
    }
    return FileOps::Write(fd, data, size);
  }
  int Sync(int fd) override {
    std::unique_lock lock(mutex_);
    ++syncs_[std::this_thread::get_id()];
    ++syncCount_;
    changed_.notify_all();
    changed_.wait(lock, [&] { return !holding_; });
    lock.unlock();
    return FileOps::Sync(fd);
  }

  void Hold() {
    std::lock_guard lock(mutex_);
    holding_ = true;
  }
  void Release() {
    std::lock_guard lock(mutex_);
    holding_ = false;
    changed_.notify_all();
  }
  // Waits until some thread is in its first sync.
  void WaitForSync() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return syncCount_ > 0; });
  }
  int SyncsOn(std::thread::id thread) {
    std::lock_guard lock(mutex_);
    return syncs_[thread];
  }
  std::vector<std::string> Written() {
    std::lock_guard lock(mutex_);
    return written_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool holding_ = false;
  int syncCount_ = 0;
  std::map<std::thread::id, int> syncs_;
  std::vector<std::string> written_;
};

class FileWriterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = fs::temp_directory_path() /
           ("blockhop-filewriter-" + std::to_string(getpid()) + "-" + info->name());
    fs::remove_all(dir_);
    path_ = (dir_ / "scores.json").string();
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string Content() const {
    std::ifstream in(path_, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  fs::path dir_;
  std::string path_;
  WatchedOps ops_;
};

TEST_F(FileWriterTest, AWriteOnlyHandsOverAndTheLatestContentWins) {
  FileWriter writer(path_, "TEST", FileWriter::Mode::Thread, ops_);
  ops_.Hold();
  writer.Write("first");
  ops_.WaitForSync();  // the writer is in the disk's hands with "first"
  writer.Write("second");
  writer.Write("third");
  EXPECT_EQ(ops_.SyncsOn(std::this_thread::get_id()), 0);
  EXPECT_EQ(Content(), "") << "nothing replaced the file before its sync";
  ops_.Release();
  writer.Flush();
  EXPECT_EQ(Content(), "third");
  EXPECT_EQ(ops_.Written(), (std::vector<std::string>{"first", "third"}))
      << "a content overtaken before its turn is never written";
  EXPECT_EQ(ops_.SyncsOn(std::this_thread::get_id()), 0);
}

TEST_F(FileWriterTest, TheContentWaitingAtTheEndIsWrittenBeforeTheWriterGoes) {
  {
    FileWriter writer(path_, "TEST", FileWriter::Mode::Thread, ops_);
    writer.Write("kept at the end");
  }
  EXPECT_EQ(Content(), "kept at the end");
}

TEST_F(FileWriterTest, InCallWritesAndSyncsOnTheCaller) {
  FileWriter writer(path_, "TEST", FileWriter::Mode::InCall, ops_);
  writer.Write("at once");
  EXPECT_EQ(Content(), "at once");
  EXPECT_EQ(ops_.SyncsOn(std::this_thread::get_id()), 2) << "the file and its folder";
}

}  // namespace
}  // namespace engine
