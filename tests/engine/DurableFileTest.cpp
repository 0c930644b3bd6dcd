// A durable replacement of a file: a failure at any step leaves the old content and no temporary
// file, and a process killed at any step (even in the middle of its write) leaves the old
// content or the new one, whole.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/DurableFile.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// The steps of one replacement, in the order they run.
enum class Step { OpenTemp, Write, SyncTemp, CloseTemp, Rename, OpenFolder, SyncFolder };

// What happens when the replacement reaches `at`.
enum class Fault { Fail, Kill };

// Passes every call through to the system until the step `at`, which fails with EIO or ends the
// process there (a write is cut in half first, as a crash in the middle of it would).
class FaultyOps final : public FileOps {
 public:
  FaultyOps(Step at, Fault fault) : at_(at), fault_(fault) {}

  int Open(const std::string& path, int flags, mode_t mode) override {
    return Hit((flags & O_DIRECTORY) != 0 ? Step::OpenFolder : Step::OpenTemp)
               ? -1
               : FileOps::Open(path, flags, mode);
  }
  ssize_t Write(int fd, const void* data, size_t size) override {
    if (at_ == Step::Write && fault_ == Fault::Kill) FileOps::Write(fd, data, size / 2);
    return Hit(Step::Write) ? -1 : FileOps::Write(fd, data, size);
  }
  int Sync(int fd) override {
    return Hit(folderOpen_ ? Step::SyncFolder : Step::SyncTemp) ? -1 : FileOps::Sync(fd);
  }
  int Close(int fd) override {
    const bool folder = folderOpen_;
    if (!folder && Hit(Step::CloseTemp)) {
      FileOps::Close(fd);
      return -1;
    }
    return FileOps::Close(fd);
  }
  int Rename(const std::string& from, const std::string& to) override {
    if (Hit(Step::Rename)) return -1;
    folderOpen_ = true;  // every call after the rename is the folder's
    return FileOps::Rename(from, to);
  }

 private:
  // True when `step` is the one to fail; never returns when it is the one to die at.
  bool Hit(Step step) {
    if (step != at_) return false;
    if (fault_ == Fault::Kill) _exit(0);
    errno = EIO;
    return true;
  }

  Step at_;
  Fault fault_;
  bool folderOpen_ = false;
};

std::string Read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class DurableFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = fs::temp_directory_path() /
           ("blockhop-durable-" + std::to_string(getpid()) + "-" + info->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    std::ofstream(file_ = dir_ / "scores.json", std::ios::binary) << kOld;
  }
  void TearDown() override { fs::remove_all(dir_); }

  // The files in the folder besides the one replaced.
  int Others() const {
    int count = 0;
    for (const auto& entry : fs::directory_iterator(dir_)) count += entry.path() != file_;
    return count;
  }

  // Long enough that half of it is not a whole file of either kind.
  static inline const std::string kOld = std::string(3000, 'o') + "\n";
  static inline const std::string kNew = std::string(5000, 'n') + "\n";
  fs::path dir_;
  fs::path file_;
};

struct StepCase {
  Step at;
  const char* error;    // what the error names
  bool newContentKept;  // the rename had happened
};

const StepCase kSteps[] = {
    {Step::OpenTemp, "cannot create", false},
    {Step::Write, "cannot write", false},
    {Step::SyncTemp, "cannot sync", false},
    {Step::CloseTemp, "cannot close", false},
    {Step::Rename, "cannot replace", false},
    {Step::OpenFolder, "cannot open the folder", true},
    {Step::SyncFolder, "cannot sync the folder", true},
};

TEST_F(DurableFileTest, ReplacesTheContentWhole) {
  std::string error;
  ASSERT_TRUE(ReplaceFileDurably(file_.string(), kNew, error)) << error;
  EXPECT_EQ(Read(file_), kNew);
  EXPECT_EQ(Others(), 0);
  ASSERT_TRUE(ReplaceFileDurably((dir_ / "made" / "new.json").string(), kOld, error)) << error;
  EXPECT_EQ(Read(dir_ / "made" / "new.json"), kOld) << "a missing folder is made";
}

TEST_F(DurableFileTest, AFailedStepLeavesTheOldContentAndNoTemporaryFile) {
  for (const StepCase& c : kSteps) {
    SCOPED_TRACE(c.error);
    std::ofstream(file_, std::ios::binary | std::ios::trunc) << kOld;
    FaultyOps ops(c.at, Fault::Fail);
    std::string error;
    EXPECT_FALSE(ReplaceFileDurably(file_.string(), kNew, error, ops));
    EXPECT_THAT(error, ::testing::HasSubstr(c.error));
    EXPECT_THAT(error, ::testing::HasSubstr(std::strerror(EIO)));
    EXPECT_EQ(Read(file_), c.newContentKept ? kNew : kOld);
    EXPECT_EQ(Others(), 0);
  }
}

TEST_F(DurableFileTest, AProcessKilledAtAnyStepLeavesOneWholeContent) {
  for (const StepCase& c : kSteps) {
    SCOPED_TRACE(c.error);
    std::ofstream(file_, std::ios::binary | std::ios::trunc) << kOld;
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      FaultyOps ops(c.at, Fault::Kill);
      std::string error;
      ReplaceFileDurably(file_.string(), kNew, error, ops);
      _exit(1);  // the kill never came
    }
    int status = -1;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the process did not die at its step";
    EXPECT_EQ(Read(file_), c.newContentKept ? kNew : kOld);
  }
}

}  // namespace
}  // namespace engine
