// imgdiff: compares two screenshots with the golden-image test's comparison and prints one line
// of statistics; with --diff it also writes the picture of where they differ. Used by
// scripts/compare-screens.sh to compare two builds' screens.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "ImageDiff.h"

namespace {

// Returns the error exit code so main can end with it directly; the text goes to stderr, leaving
// stdout to results.
int Usage() {
  std::fprintf(
      stderr,
      "usage: imgdiff [--channel N] [--diff OUT.png] EXPECTED.png ACTUAL.png\n"
      "       imgdiff --tolerance   (prints the golden-image test's tolerance)\n"
      "  prints: max, mean, share of pixels off by more than N per channel (default 8),\n"
      "  outliers and blobs; exit 0 within the golden-image tolerance, 1 outside it, 2 on\n"
      "  an error\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  imagediff::Tolerance tolerance;
  std::string diffPath;
  std::string paths[2];
  int given = 0;
  // An option that needs a value but comes last matches no branch, since it starts with a dash,
  // and ends in Usage; so does a third path.
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--channel" && i + 1 < argc) {
      char* end = nullptr;
      const long channel = std::strtol(argv[++i], &end, 10);
      // strtol stops at the first character it cannot use: "12x" leaves end on the x and is
      // refused, as is 256.
      if (*end != '\0' || channel < 0 || channel > 255) return Usage();
      tolerance.channel = static_cast<int>(channel);
    } else if (arg == "--tolerance") {
      // Answers at once, so only a --channel placed before it shows in the output.
      std::printf("%s, channel %d\n", tolerance.Describe().c_str(), tolerance.channel);
      return 0;
    } else if (arg == "--diff" && i + 1 < argc) {
      diffPath = argv[++i];
    } else if (!arg.empty() && arg[0] != '-' && given < 2) {
      paths[given++] = arg;
    } else {
      return Usage();
    }
  }
  if (given != 2) return Usage();
  std::string error;
  const imagediff::Image expected = imagediff::Load(paths[0], error);
  // Skipped when the first load fails, so error still holds that load's message.
  const imagediff::Image actual =
      expected.IsValid() ? imagediff::Load(paths[1], error) : imagediff::Image{};
  if (!expected.IsValid() || !actual.IsValid()) {
    std::fprintf(stderr, "imgdiff: %s\n", error.c_str());
    return 2;
  }
  const imagediff::Stats stats = imagediff::Compare(expected, actual, tolerance);
  // Images of different sizes end here with 1, before any difference picture is written.
  if (!stats.sameSize) {
    std::printf("sizes differ: %dx%d against %dx%d\n", expected.width, expected.height,
                actual.width, actual.height);
    return 1;
  }
  std::printf("%s\n", stats.Describe(tolerance).c_str());
  // Written even when the images are within tolerance; a failed save returns 2 whatever the
  // comparison found.
  if (!diffPath.empty() &&
      !imagediff::Save(imagediff::Difference(expected, actual, tolerance), diffPath)) {
    std::fprintf(stderr, "imgdiff: cannot write %s\n", diffPath.c_str());
    return 2;
  }
  return stats.Within(tolerance) ? 0 : 1;
}
