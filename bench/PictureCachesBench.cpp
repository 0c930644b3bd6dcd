// What the painter's caches hold along a perfect-bot run at each screen size, as the page plays
// it (no pictures kept on disk): the bytes of each cache, the working set (bytes of the pictures
// one frame was drawn from) and the pictures made again per minute of play, with the slowest
// frame of each stretch. The page's memory grows with these, so budgets are set from them.
//   picture_caches_bench [--sizes 640x1136,1170x2532] [--minutes 3] [--seed 5]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "TowerSetup.h"
#include "app/Bot.h"
#include "app/GameSession.h"
#include "engine/render/OffscreenBackend.h"
#include "engine/render/Renderer.h"
#include "engine/render/SdlPainter.h"
#include "engine/render/VideoBackend.h"
#include "scene/GameScene.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kFramesPerMinute = 3600;
constexpr int kFramesPerStretch = kFramesPerMinute / 2;
constexpr double kMiB = 1024.0 * 1024.0;

struct Options {
  std::vector<engine::Screen> sizes{{640, 1136}, {1170, 2532}};
  double minutes = 3;
  std::uint64_t seed = 5;
};

bool ParseSizes(const std::string& text, std::vector<engine::Screen>& sizes) {
  sizes.clear();
  std::stringstream list(text);
  std::string item;
  while (std::getline(list, item, ',')) {
    int w = 0;
    int h = 0;
    char x = 0;
    std::stringstream one(item);
    if (!(one >> w >> x >> h) || x != 'x' || w < 1 || h < 1) return false;
    sizes.push_back({w, h});
  }
  return !sizes.empty();
}

bool ParseOptions(int argc, char** argv, Options& options) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool hasValue = i + 1 < argc;
    if (arg == "--sizes" && hasValue) {
      if (!ParseSizes(argv[++i], options.sizes)) return false;
    } else if (arg == "--minutes" && hasValue) {
      options.minutes = std::atof(argv[++i]);
      if (options.minutes <= 0) return false;
    } else if (arg == "--seed" && hasValue) {
      options.seed = std::strtoull(argv[++i], nullptr, 10);
    } else {
      return false;
    }
  }
  return true;
}

std::string Held(const engine::SdlPainter::HeldBytes& held) {
  char line[200];
  std::snprintf(line, sizeof line,
                "pictures %5.1f  tinted %4.1f  texts %4.1f  turned %4.1f  glows %4.1f  scratch "
                "%4.1f MiB",
                held.pictures / kMiB, held.tinted / kMiB, held.texts / kMiB, held.turned / kMiB,
                held.glows / kMiB, held.scratch / kMiB);
  return line;
}

// What the pictures made in a stretch of play came to.
struct Stretch {
  long made = 0;
  size_t madeBytes = 0;
  size_t widestSet = 0;
  size_t widestTurnedSet = 0;
  double slowestMs = 0;
};

bool Measure(const engine::Screen& size, const Options& options) {
  game::SessionOptions session;
  session.seed = options.seed;
  session.language = "en";
  session.screen = size;
  game::GameSession game(session);
  engine::Application& app = game.app();
  std::string error;
  auto backend =
      engine::CreateVideoBackend(engine::VideoBackendKind::Offscreen, app.screen(), error);
  if (!backend) {
    std::fprintf(stderr, "picture_caches_bench: no offscreen backend: %s\n", error.c_str());
    return false;
  }
  engine::Renderer renderer(app, std::move(backend));
  game::AddGameOverlays(renderer, app);
  engine::SdlPainter* painter =
      &dynamic_cast<engine::OffscreenBackend&>(renderer.backend()).drawer();
  Stretch stretch;
  painter->sprites().SetMadeListener([&](const engine::SpriteSurfaces::Made& made) {
    ++stretch.made;
    stretch.madeBytes += static_cast<size_t>(made.width) * made.height * 4;
  });

  std::printf("%dx%d (frame %.1f MiB)\n", size.width, size.height,
              size.width * size.height * 4.0 / kMiB);
  while (game::GameManager::Instance()->GetGameState() != game::GameState::Prepare) {
    app.StepFrame();
    renderer.Render();
  }
  std::printf("  start screen        %s, working set %.1f MiB\n", Held(painter->Held()).c_str(),
              painter->sprites().WorkingSetBytes() / kMiB);
  game::GameManager::Instance()->StartGame();
  std::unique_ptr<game::Bot> bot = game::MakeBot("perfect", options.seed);
  const int frames = static_cast<int>(options.minutes * kFramesPerMinute);
  stretch = {};
  long turned = painter->Held().turnedMade;
  long glows = painter->Held().glowsMade;
  for (int frame = 1; frame <= frames; ++frame) {
    const auto start = Clock::now();
    bot->BeforeFrame(app);
    app.StepFrame();
    renderer.Render();
    const std::chrono::duration<double, std::milli> took = Clock::now() - start;
    stretch.slowestMs = std::max(stretch.slowestMs, took.count());
    stretch.widestSet = std::max(stretch.widestSet, painter->sprites().WorkingSetBytes());
    stretch.widestTurnedSet = std::max(stretch.widestTurnedSet, painter->Held().turnedWorkingSet);
    if (frame % kFramesPerStretch != 0 && frame != frames) continue;
    const engine::SdlPainter::HeldBytes held = painter->Held();
    const double perMinute = kFramesPerMinute / static_cast<double>(kFramesPerStretch);
    std::printf(
        "  %4.1f min, stack %4d  %s, widest working set %5.1f MiB, made %5.0f/min (%.1f MiB/min), "
        "turned %5.0f/min (widest set %4.1f MiB), glows %4.0f/min, slowest frame %.1f ms\n",
        frame / static_cast<double>(kFramesPerMinute), bench::Stack(), Held(held).c_str(),
        stretch.widestSet / kMiB, stretch.made * perMinute, stretch.madeBytes * perMinute / kMiB,
        (held.turnedMade - turned) * perMinute, stretch.widestTurnedSet / kMiB,
        (held.glowsMade - glows) * perMinute, stretch.slowestMs);
    stretch = {};
    turned = held.turnedMade;
    glows = held.glowsMade;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!ParseOptions(argc, argv, options)) {
    std::fprintf(stderr,
                 "usage: picture_caches_bench [--sizes WxH,WxH] [--minutes M] [--seed S]\n");
    return 2;
  }
  // As on the page: no folder of pictures kept between runs, so every picture is made.
  setenv("XDG_CACHE_HOME", "", 1);
  unsetenv("HOME");
  for (const engine::Screen& size : options.sizes) {
    if (!Measure(size, options)) return 1;
  }
  return 0;
}
