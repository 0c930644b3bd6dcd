// A few fixed frames of the real game, drawn by the offscreen software renderer at 640 x 1136 from
// a script with a fixed seed, compared with the pictures in tests/golden/. Guards the picture
// while the drawing code changes: a frame may differ only as much as an equivalent drawing path
// would make it.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>

#include "ImageDiff.h"
#include "app/GameSession.h"
#include "app/ScriptRunner.h"

namespace game::testing {
namespace {

namespace fs = std::filesystem;

const fs::path kGoldenDir = fs::path(BLOCKHOP_TEST_DIR) / "golden";
// Where a failing frame leaves its actual picture and its difference.
const fs::path kFailureDir = BLOCKHOP_GOLDEN_OUT_DIR;
// Set to store this build's frames as the new golden pictures instead of checking them.
constexpr const char* kUpdateVariable = "BLOCKHOP_UPDATE_GOLDEN";

// The helper's default tolerance: what another but equivalent drawing path (batched geometry,
// another blend rounding, art rasterised at its drawn size) changes passes; a missing effect, a
// recoloured sprite or a frame moved by a pixel does not. The same frame drawn again is exact.
const imagediff::Tolerance kTolerance{};

struct GoldenFrame {
  const char* name;    // tests/golden/<name>.png
  const char* script;  // the commands before the screenshot
};

void PrintTo(const GoldenFrame& frame, std::ostream* os) {
  *os << frame.name;
}

const GoldenFrame kFrames[] = {
    {"start", "wait 1.6\n"},
    {"play", "wait 1.6\npress StartGame\nbot perfect\nwait 7.1\n"},
    {"over", "save MRLO_COINS 40\nwait 1.6\npress StartGame\nwait 8\n"},
    {"select", "wait 1.6\npress ShowCharacterSelectionScene\nwait 1.2\n"},
    {"capsule",
     "save MRLO_COINS 300\nwait 1.6\npress StartGame\nwait 8\npress Btn_GachaUI\n"
     "wait 1.2\n"},
    {"capsuleopen",
     "save MRLO_COINS 300\nwait 1.6\npress StartGame\nwait 8\npress Btn_GachaUI\n"
     "wait 1.2\npress Btn_BoxOpenClose\nwait 4\n"},
};

class GoldenImageTest : public ::testing::TestWithParam<GoldenFrame> {
 protected:
  // Runs the frame's script on a fresh in-memory save and returns the path of its screenshot.
  fs::path Shoot(const GoldenFrame& frame) {
    fs::create_directories(kFailureDir);
    const fs::path shot = kFailureDir / (std::string(frame.name) + ".actual.png");
    fs::remove(shot);
    fs::remove(kFailureDir / (std::string(frame.name) + ".diff.png"));
    SessionOptions options;
    options.seed = 5;
    options.language = "en";
    // The daily reward's countdown shows on screen: the device's clock is pinned (2026-12-31).
    options.localTime = std::chrono::system_clock::time_point(std::chrono::seconds(1798675200));
    std::istringstream script(std::string(frame.script) + "screenshot " + shot.string() +
                              "\nquit\n");
    std::ostringstream out, err;
    ScriptRunner runner(options, out, err);
    EXPECT_EQ(runner.Run(script), 0) << err.str();
    return shot;
  }
};

TEST_P(GoldenImageTest, FrameMatchesTheStoredPicture) {
  const GoldenFrame& frame = GetParam();
  const fs::path shot = Shoot(frame);
  const fs::path golden = kGoldenDir / (std::string(frame.name) + ".png");
  std::string error;
  const imagediff::Image actual = imagediff::Load(shot.string(), error);
  ASSERT_TRUE(actual.IsValid()) << error;

  if (std::getenv(kUpdateVariable)) {
    fs::create_directories(kGoldenDir);
    fs::copy_file(shot, golden, fs::copy_options::overwrite_existing);
    std::printf("golden picture stored: %s\n", golden.c_str());
    return;
  }
  const imagediff::Image expected = imagediff::Load(golden.string(), error);
  ASSERT_TRUE(expected.IsValid()) << error
                                  << "\n  to store this build's frames: " << kUpdateVariable
                                  << "=1 build/debug/tests/game_tests "
                                     "--gtest_filter='*GoldenImageTest*'";
  const imagediff::Stats stats = imagediff::Compare(expected, actual, kTolerance);
  if (stats.Within(kTolerance)) {
    fs::remove(shot);
    return;
  }
  const fs::path diff = kFailureDir / (std::string(frame.name) + ".diff.png");
  const bool diffSaved =
      imagediff::Save(imagediff::Difference(expected, actual, kTolerance), diff.string());
  ADD_FAILURE() << frame.name << ": " << stats.Describe(kTolerance) << " (" << actual.width << "x"
                << actual.height << " against " << expected.width << "x" << expected.height
                << "; allowed: " << kTolerance.Describe() << ")\n  expected: " << golden.string()
                << "\n  actual:   " << shot.string()
                << "\n  difference: " << (diffSaved ? diff.string() : "none (the sizes differ)")
                << "\n  if the change is meant: " << kUpdateVariable
                << "=1 build/debug/tests/game_tests --gtest_filter='*GoldenImageTest*'";
}

INSTANTIATE_TEST_SUITE_P(Screens, GoldenImageTest, ::testing::ValuesIn(kFrames),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace game::testing
