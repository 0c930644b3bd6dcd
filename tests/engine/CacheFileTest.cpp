// The bound on a cache folder: pruning removes the files used longest ago until the rest fit, a
// read counts as a use, and a write keeps the folder under kCacheFolderBytes by itself.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "engine/CacheFile.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

constexpr CacheFileId kId{{'B', 'H', 'T', 'E', 'S', 'T', '\r', '\n'}, 1, 42};

class CacheFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = fs::temp_directory_path() /
           ("blockhop-cachefile-" + std::to_string(getpid()) + "-" + info->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // A file of `bytes` (sparse: nothing is written) last used `age` seconds before 2027.
  void Put(const std::string& name, std::uintmax_t bytes, long age) const {
    const fs::path path = dir_ / name;
    std::ofstream{path};
    fs::resize_file(path, bytes);
    SetUsed(path, age);
  }
  static void SetUsed(const fs::path& path, long age) {
    const timespec when{1798761600 - age, 0};
    const timespec times[2] = {when, when};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
  }
  std::set<std::string> Left() const {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir_)) {
      names.insert(entry.path().filename().string());
    }
    return names;
  }
  std::uintmax_t Total() const {
    std::uintmax_t total = 0;
    for (const auto& entry : fs::directory_iterator(dir_)) total += entry.file_size();
    return total;
  }

  fs::path dir_;
};

TEST_F(CacheFileTest, PruningRemovesTheLeastRecentlyUsedUntilTheRestFit) {
  struct Case {
    std::uintmax_t bound;
    std::set<std::string> left;
  };
  // a: 400 bytes, used 40 s ago; b: 300, 30 s; c: 200, 20 s; d: 100, 10 s.
  const Case cases[] = {
      {1000, {"a", "b", "c", "d"}},  // all fit exactly
      {999, {"b", "c", "d"}},        // one byte over: the oldest goes, even the largest
      {600, {"b", "c", "d"}},
      {599, {"c", "d"}},
      {100, {"d"}},
      {99, {}},  // not even the newest fits
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bound);
    Put("a", 400, 40);
    Put("b", 300, 30);
    Put("c", 200, 20);
    Put("d", 100, 10);
    EXPECT_EQ(PruneCacheFolder(dir_, c.bound), static_cast<int>(4 - c.left.size()));
    EXPECT_EQ(Left(), c.left);
  }
}

TEST_F(CacheFileTest, AReadCountsAsAUse) {
  const std::vector<unsigned char> blob(100, 7);
  ASSERT_TRUE(WriteCacheFile(dir_ / "read", kId, blob.data(), blob.size()));
  SetUsed(dir_ / "read", 50);
  Put("unread", 100, 10);
  ASSERT_TRUE(ReadCacheFile(dir_ / "read", kId, blob.size()));
  PruneCacheFolder(dir_, 200);
  EXPECT_EQ(Left(), (std::set<std::string>{"read"}));
}

// Three old files of 30 MiB each (sparse, so the test writes next to nothing) and a new blob:
// the write prunes the folder back under the bound on its own, oldest first, keeping the new.
TEST_F(CacheFileTest, AWriteKeepsTheFolderUnderItsBound) {
  const std::uintmax_t big = 30ull * 1024 * 1024;
  Put("oldest", big, 300);
  Put("older", big, 200);
  Put("old", big, 100);
  const std::vector<unsigned char> blob(4096, 1);
  ASSERT_TRUE(WriteCacheFile(dir_ / "new", kId, blob.data(), blob.size()));
  WaitForCachePruning();
  EXPECT_LE(Total(), kCacheFolderBytes);
  EXPECT_EQ(Left(), (std::set<std::string>{"old", "older", "new"}));
}

}  // namespace
}  // namespace engine
