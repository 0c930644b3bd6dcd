// The mix as a player hears it: two minutes of the window game with the perfect bot (perfect
// landings stack a landing, a chime and a coin in one frame over the music), its sound written by
// SDL's disk driver as the README's measuring recipe does. No sample of the recording reaches the
// limiter's -1.2 dBFS ceiling, and the mix is not kept quiet to get there.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>

#include "CaptureStats.h"

namespace game {
namespace {

namespace fs = std::filesystem;

constexpr int kRate = 44100;
constexpr double kCeilingDb = -1.2;

TEST(MixCaptureTest, TwoMinutesOfPerfectPlayNeverReachTheCeiling) {
  const fs::path dir = fs::temp_directory_path() / ("blockhop-mix-" + std::to_string(getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  const fs::path capture = dir / "mix.raw";
  const std::string command =
      "SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=" + capture.string() +
      " XDG_CACHE_HOME=" + (dir / "cache").string() + " timeout -s TERM 125 " + BLOCKHOP_EXE +
      " --seed 5 --save " + (dir / "save.db").string() + " --autoplay perfect >" +
      (dir / "out.txt").string() + " 2>&1";
  std::system(command.c_str());
  const std::vector<std::int16_t> samples = testsupport::ReadRawPcm16(capture.string());
  const double seconds = static_cast<double>(samples.size()) / 2 / kRate;
  ASSERT_GE(seconds, 100) << "the disk driver recorded too little: " << command;
  const testsupport::CaptureStats stats = testsupport::MeasureCapture(samples, 2, kCeilingDb);
  std::cout << "mix: " << seconds << " s, " << stats.atOrAboveCeiling
            << " samples at or above -1.2 dBFS, longest flat run " << stats.longestFlatRun
            << ", peak " << stats.PeakDb() << " dBFS\n";
  EXPECT_EQ(stats.atOrAboveCeiling, 0u);
  EXPECT_LT(stats.peak, testsupport::Pcm16Level(kCeilingDb));
  EXPECT_GT(stats.peak, testsupport::Pcm16Level(-6)) << "the mix is far quieter than it should be";
  fs::remove_all(dir);
}

}  // namespace
}  // namespace game
