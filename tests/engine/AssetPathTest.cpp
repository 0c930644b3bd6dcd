// Paths named by designer data: refused when no file can have them or when they leave their
// folder, with the reason; the limits are taken at their edges.
#include <gtest/gtest.h>

#include <string>

#include "engine/AssetPath.h"

namespace engine {
namespace {

struct PathCase {
  const char* label;
  std::string relative;
  const char* reason;  // part of the error; null when the path is taken
};

class PathInsideFolder : public testing::TestWithParam<PathCase> {};

TEST_P(PathInsideFolder, TakesOrRefusesWithTheReason) {
  const PathCase& c = GetParam();
  std::string error;
  const auto full = PathInside(BLOCKHOP_ASSET_DIR, c.relative, error);
  if (!c.reason) {
    ASSERT_TRUE(full.has_value()) << error;
    EXPECT_EQ(*full, std::string(BLOCKHOP_ASSET_DIR) + "/" + c.relative);
    return;
  }
  EXPECT_FALSE(full.has_value());
  EXPECT_NE(error.find(c.reason), std::string::npos) << error;
}

// Names built to reach the limits exactly.
const std::string kLongestName(kMaxFileNameBytes, 'n');
std::string DeepPath(size_t bytes) {
  std::string path;
  while (path.size() + 2 < bytes) path += "d/";
  return path + std::string(bytes - path.size(), 'f');
}

INSTANTIATE_TEST_SUITE_P(
    AssetPath, PathInsideFolder,
    testing::Values(
        PathCase{"Plain", "sprites/coin.svg", nullptr},
        PathCase{"LongestName", "sprites/" + kLongestName, nullptr},
        PathCase{"NameTooLong", "sprites/" + kLongestName + "x", "longer than a file name"},
        PathCase{"NameTooLongAtTheEnd", kLongestName + ".svg", "longer than a file name"},
        PathCase{"PathTooLong", DeepPath(kMaxPathBytes + 1), "longer than 4095"},
        PathCase{"PathTooLongWithTheFolder", DeepPath(kMaxPathBytes - 4), "longer than 4095"},
        PathCase{"Nul", std::string("sprites/coin.svg\0.png", 21), "NUL"},
        PathCase{"Empty", "", "empty path"}, PathCase{"Absolute", "/etc/passwd", "is absolute"},
        PathCase{"Climbs", "sprites/../../x.svg", "leaves"}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(UsablePath, TheLongestPathIsTakenAndOneByteMoreIsNot) {
  std::string error;
  EXPECT_TRUE(IsUsablePath(DeepPath(kMaxPathBytes), error)) << error;
  EXPECT_FALSE(IsUsablePath(DeepPath(kMaxPathBytes + 1), error));
}

}  // namespace
}  // namespace engine
