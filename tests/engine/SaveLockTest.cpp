// The save's one-writer lock: who holds it decides whether a take succeeds, a holder's end (a
// killed process included) frees it, and the side file stays.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <optional>

#include "engine/SaveLock.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

class SaveLockTest : public testing::Test {
 protected:
  void SetUp() override {
    dir_ =
        fs::temp_directory_path() / ("blockhop-lock-" + std::to_string(getpid()) + "-" +
                                     testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    save_ = (dir_ / "save.db").string();
  }
  void TearDown() override { fs::remove_all(dir_); }

  fs::path dir_;
  std::string save_;
};

// A child process that takes the lock and waits to be killed; its pid once it holds it.
pid_t HoldInChild(const std::string& save) {
  int ready[2];
  if (pipe(ready) != 0) return -1;
  const pid_t pid = fork();
  if (pid == 0) {
    SaveLock lock = SaveLock::Take(save);
    const char taken = lock.IsTaken() ? 'y' : 'n';
    (void)!write(ready[1], &taken, 1);
    pause();
    _exit(0);
  }
  close(ready[1]);
  char taken = 'n';
  const bool told = read(ready[0], &taken, 1) == 1;
  close(ready[0]);
  return told && taken == 'y' ? pid : -1;
}

void KillChild(pid_t pid) {
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
}

TEST_F(SaveLockTest, ATakeSucceedsOnlyWhileNoOtherHolderLives) {
  struct Case {
    const char* name;
    // Sets up the other holder: a lock it returns, or a child process it puts in `child`.
    std::function<std::optional<SaveLock>(const std::string&, pid_t&)> other;
    bool killChildFirst;
    SaveLock::Status expected;
  };
  const Case cases[] = {
      {"nobody", [](const std::string&, pid_t&) { return std::optional<SaveLock>(); }, false,
       SaveLock::Status::Taken},
      {"another store of this process",
       [](const std::string& s, pid_t&) { return std::optional<SaveLock>(SaveLock::Take(s)); },
       false, SaveLock::Status::HeldByAnother},
      {"a store released before",
       [](const std::string& s, pid_t&) {
         (void)SaveLock::Take(s);  // taken and released at once
         return std::optional<SaveLock>();
       },
       false, SaveLock::Status::Taken},
      {"another process",
       [](const std::string& s, pid_t& child) {
         child = HoldInChild(s);
         return std::optional<SaveLock>();
       },
       false, SaveLock::Status::HeldByAnother},
      {"another process, killed",
       [](const std::string& s, pid_t& child) {
         child = HoldInChild(s);
         return std::optional<SaveLock>();
       },
       true, SaveLock::Status::Taken},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    pid_t child = 0;
    std::optional<SaveLock> held = c.other(save_, child);
    ASSERT_GE(child, 0) << "the child could not take the lock";
    if (child > 0 && c.killChildFirst) KillChild(child);
    const SaveLock lock = SaveLock::Take(save_);
    EXPECT_EQ(lock.status(), c.expected) << lock.problem();
    if (c.expected == SaveLock::Status::HeldByAnother) {
      EXPECT_EQ(lock.problem(), "another copy holds the lock file \"" + save_ + ".lock\"");
    }
    if (child > 0 && !c.killChildFirst) KillChild(child);
    EXPECT_TRUE(fs::is_regular_file(SaveLock::LockPath(save_)));  // never deleted
  }
}

TEST_F(SaveLockTest, ALockFileThatCannotBeOpenedFailsNamingIt) {
  fs::create_directory(SaveLock::LockPath(save_));
  const SaveLock lock = SaveLock::Take(save_);
  EXPECT_EQ(lock.status(), SaveLock::Status::Failed);
  EXPECT_EQ(lock.problem(), "cannot open the lock file \"" + save_ + ".lock\" (Is a directory)");
}

}  // namespace
}  // namespace engine
