// Two copies of the real game on one save file that does not exist yet, each opening, saving and
// closing, in every order of those steps: a copy that starts while the other holds the save is
// told so in one "SAVE:" line and plays without saving; whatever the holder saved stays.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <map>

#include "GameProcess.h"
#include "engine/SqliteSaveStore.h"

namespace game::testing {
namespace {

namespace fs = std::filesystem;

size_t CountOf(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

class TwoCopiesTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    root_ = fs::temp_directory_path() / ("blockhop-copies-" + std::to_string(getpid()));
    fs::remove_all(root_);
    data_ = QuickData(root_ / "data");
  }
  static void TearDownTestSuite() { fs::remove_all(root_); }

  static fs::path root_;
  static fs::path data_;
};

fs::path TwoCopiesTest::root_;
fs::path TwoCopiesTest::data_;

TEST_F(TwoCopiesTest, InEveryOrderTheSecondToStartIsRefusedAndTheHoldersValuesStay) {
  const std::map<char, std::pair<int, int>> saves = {{'A', {30, 300}}, {'B', {5, 50}}};
  std::string order =
      "AAABBB";  // a copy's first letter starts it, the second saves, the third quits
  int orders = 0;
  do {
    SCOPED_TRACE(order);
    const fs::path dir = root_ / order;
    fs::create_directories(dir);
    std::map<char, std::unique_ptr<GameProcess>> copies;
    std::map<char, bool> holds;
    std::map<char, int> steps;
    std::optional<std::pair<int, int>> expected;  // coins and best score in the file
    for (const char copy : order) {
      const char other = copy == 'A' ? 'B' : 'A';
      std::unique_ptr<GameProcess>& game = copies[copy];
      switch (steps[copy]++) {
        case 0: {
          game = std::make_unique<GameProcess>(
              GameProcessOptions{.save = dir / "save.db",
                                 .data = data_,
                                 .errors = dir / (std::string(1, copy) + ".err")});
          ASSERT_TRUE(game->IsStarted());
          const auto first = game->Ask("store");
          ASSERT_TRUE(first) << game->Errors();
          holds[copy] = !holds[other];
          // A copy that starts after the other quit begins from what it left.
          if (holds[copy] && expected) {
            EXPECT_EQ((*first)["MRLO_COINS"], expected->first);
          }
          break;
        }
        case 1: {
          const auto [coins, best] = saves.at(copy);
          game->Send("save MRLO_COINS " + std::to_string(coins) + "\nsave HIGHSCORE " +
                     std::to_string(best) + "\n");
          const auto shown = game->Ask("store");
          ASSERT_TRUE(shown) << game->Errors();
          EXPECT_EQ((*shown)["MRLO_COINS"], coins);  // this session goes on with its values
          if (holds[copy]) expected = std::pair{coins, best};
          break;
        }
        default: {
          const int status = game->Quit();
          EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
          const std::string said = game->Errors();
          if (holds[copy]) {
            EXPECT_EQ(CountOf(said, "SAVE:"), 0u) << said;
          } else {
            EXPECT_EQ(CountOf(said, "SAVE:"), 1u) << said;
            EXPECT_NE(said.find("SAVE: \"" + (dir / "save.db").string() +
                                "\" is in use by another copy of the game"),
                      std::string::npos)
                << said;
            EXPECT_NE(said.find("playing without saving"), std::string::npos) << said;
          }
          holds[copy] = false;
        }
      }
    }
    std::string error;
    auto file = engine::SqliteSaveStore::Open((dir / "save.db").string(), error);
    ASSERT_NE(file, nullptr) << error;
    EXPECT_EQ(file->LoadInt("MRLO_COINS", -1), expected ? expected->first : -1);
    EXPECT_EQ(file->LoadInt("HIGHSCORE", -1), expected ? expected->second : -1);
    ++orders;
  } while (std::next_permutation(order.begin(), order.end()));
  EXPECT_EQ(orders, 20);
}

}  // namespace
}  // namespace game::testing
