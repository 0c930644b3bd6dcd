// The README's list of operations a script can press, checked against the real scene: every
// button's operation is listed, and every name listed is a button's, so the list cannot go stale.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "app/GameSession.h"
#include "engine/ui/Button.h"

namespace game {
namespace {

constexpr const char* kHeading = "### Operations a script can press";

// The backticked names in the README section under kHeading, up to the next heading.
std::set<std::string> ListedOperations(const std::string& readme) {
  std::istringstream in(readme);
  std::set<std::string> names;
  bool inside = false;
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("#", 0) == 0) {
      inside = line == kHeading;
      continue;
    }
    if (!inside) continue;
    const std::regex name("`([A-Za-z_][A-Za-z0-9_]*)`");
    for (std::sregex_iterator it(line.begin(), line.end(), name), end; it != end; ++it) {
      names.insert((*it)[1].str());
    }
  }
  return names;
}

TEST(ReadmeOperationsTest, ListsEveryButtonOperationOfTheSceneAndNoOther) {
  std::ifstream file(std::string(BLOCKHOP_TEST_DIR) + "/../README.md");
  ASSERT_TRUE(file) << "README.md";
  std::stringstream readme;
  readme << file.rdbuf();
  const std::set<std::string> listed = ListedOperations(readme.str());
  ASSERT_FALSE(listed.empty()) << "no section \"" << kHeading << "\"";

  SessionOptions options;
  options.seed = 3;
  options.language = "en";
  GameSession session(options);
  session.app().StepSeconds(1);
  std::set<std::string> inScene;
  for (engine::Button* b : session.app().FindComponents<engine::Button>()) {
    if (!b->operation.empty()) inScene.insert(b->operation);
  }
  ASSERT_GT(inScene.size(), 10u) << "the whole scene, shown or hidden";
  for (const std::string& op : inScene) {
    EXPECT_TRUE(listed.count(op)) << "`" << op << "` is missing from the README";
  }
  for (const std::string& name : listed) {
    EXPECT_TRUE(inScene.count(name)) << "the README lists `" << name << "`, no button has it";
  }
}

}  // namespace
}  // namespace game
