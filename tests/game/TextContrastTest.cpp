// Every text a player sees must read: for each screen state and language, the frame is drawn
// offscreen twice, with its texts and without, and each shown text's contrast is measured
// against the pixels behind it (or against its own outline, when it has one wide enough).
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/GameSession.h"
#include "app/ScriptRunner.h"
#include "engine/render/Renderer.h"
#include "engine/render/TextRecordingBackend.h"
#include "engine/services/DesktopAlert.h"
#include "engine/services/PendingCalls.h"
#include "scene/GameScene.h"
#include "scenery/EffectManager.h"
#include "services/AndroidBackButtonHandler.h"

namespace game::testing {
namespace {

namespace fs = std::filesystem;

// WCAG's level for body text.
constexpr float kMinContrast = 4.5f;
// An outline this wide (as a fraction of the em) is read as the text's own backdrop: at 1/12 em
// the ring is about half a stem of our bold faces and at least 2 px on the smallest caption
// (26 px), so it stays a solid band after anti-aliasing and no backdrop shows between ring and
// fill. Narrower rings are treated as decoration and the backdrop decides.
constexpr float kOutlineAsBackdrop = 1.0f / 12;
// The backdrop's contrast is taken at this share of the box's pixels, worst first: a few stray
// pixels of a particle do not decide, a tenth of the box does.
constexpr float kBackdropPercentile = 0.1f;

struct ScreenState {
  const char* name;
  std::string script;
  // Run after the script, for what no script command reaches (the effects shown on demand).
  std::function<void(engine::Application&)> then;
  bool alertCard = false;  // the exit question drawn as the game's own card on top
  // Texts (or their beginnings) that must be among the measured ones: the state was reached.
  std::vector<std::string> mustShow = {};
};

const std::string kToGameOver = "wait 1\npress StartGame\nwait 12\n";

const ScreenState kStates[] = {
    {"start", "wait 1.2\n", {}},
    {"playing with pop-up and stack board",
     "wait 1\npress StartGame\nwait 1\n",
     [](engine::Application& app) {
       EffectManager::Instance()->JustEffectScore(2);
       EffectManager::Instance()->StackShow(50);
       app.StepSeconds(0.3);  // the pop-up has faded in, the board has swung in
     },
     false,
     {"+2", "50\n"}},
    {"game over", kToGameOver + "wait 1\n", {}},
    {"settings panel", "wait 1\npress ShowSettingsUI\nframes 2\n", {}},
    {"selection screen", "wait 1\npress ShowCharacterSelectionScene\nwait 1\n", {}},
    {"capsule machine", "save MRLO_COINS 150\n" + kToGameOver + "press Btn_GachaUI\nwait 1\n", {}},
    {"coin reward",
     kToGameOver + "ads rewarded ready\nads rewarded complete\npress Btn_AdsCoin\nwait 3.2\n",
     {}},
    {"daily reward", kToGameOver + "press Btn_DailyReward\nwait 3.2\n", {}},
    {"alert card", "wait 1.2\n", {}, true},
};

const char* const kLanguages[] = {"en", "ja", "ru"};

struct Frame {
  SDL_Surface* surface = nullptr;
  ~Frame() {
    if (surface) SDL_FreeSurface(surface);
  }
  engine::Color At(int x, int y) const {
    const auto* row = static_cast<const Uint8*>(surface->pixels) + y * surface->pitch;
    const Uint32 argb = reinterpret_cast<const Uint32*>(row)[x];
    return {((argb >> 16) & 0xFF) / 255.0f, ((argb >> 8) & 0xFF) / 255.0f, (argb & 0xFF) / 255.0f,
            1};
  }
  int Width() const { return surface->w; }
  int Height() const { return surface->h; }
};

bool Differ(engine::Color a, engine::Color b) {
  return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) > 0.1f;
}

class TextContrastTest
    : public ::testing::TestWithParam<std::tuple<const ScreenState*, const char*>> {
 protected:
  void SetUp() override {
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"))
      setenv("SDL_VIDEODRIVER", "dummy", 0);
    dir_ = fs::temp_directory_path() / ("blockhop_contrast_" + std::to_string(getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  void Capture(engine::Renderer& renderer, Frame& frame) {
    const std::string path = (dir_ / "frame.png").string();
    ASSERT_TRUE(renderer.SaveScreenshot(path));
    SDL_Surface* loaded = IMG_Load(path.c_str());
    ASSERT_NE(loaded, nullptr) << IMG_GetError();
    frame.surface = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(loaded);
    ASSERT_NE(frame.surface, nullptr);
  }

  fs::path dir_;
};

bool Near(engine::Color a, engine::Color b) {
  constexpr float kTolerance = 0.04f;  // rounding of the colour modulation
  return std::abs(a.r - b.r) < kTolerance && std::abs(a.g - b.g) < kTolerance &&
         std::abs(a.b - b.b) < kTolerance;
}

// Whether a sprite or rectangle drawn after the text, at least half opaque, spans its centre:
// a modal's dimming or panel over the screen it covers.
bool DrawnOver(const engine::DrawnText& drawn, const std::vector<engine::DrawnBox>& boxes) {
  const engine::Vec2 centre{drawn.box.x + drawn.box.width / 2, drawn.box.y + drawn.box.height / 2};
  return std::any_of(boxes.begin(), boxes.end(), [&](const engine::DrawnBox& b) {
    return b.order > drawn.order && b.alpha >= 0.5f && b.box.Contains(centre);
  });
}

// The contrast a player gets from one drawn text; 0 when the player cannot see it at all: off
// screen, or under a layer drawn over it (a modal's dimming), which also shows as ink whose
// glyph cores never take the text's own colour.
float ContrastOf(const engine::DrawnText& drawn, const Frame& shown, const Frame& bare,
                 const std::vector<engine::DrawnBox>& boxes) {
  const engine::TextStyle& style = drawn.style;
  const float alpha = engine::Clamp01(style.color.a);
  const int x0 = std::max(0, static_cast<int>(std::floor(drawn.box.x)));
  const int y0 = std::max(0, static_cast<int>(std::floor(drawn.box.y)));
  const int x1 =
      std::min(shown.Width(), static_cast<int>(std::ceil(drawn.box.x + drawn.box.width)));
  const int y1 =
      std::min(shown.Height(), static_cast<int>(std::ceil(drawn.box.y + drawn.box.height)));
  if (x1 <= x0 || y1 <= y0 || DrawnOver(drawn, boxes)) return 0;
  // The text's ink: where its frame differs from the bare one, inside its box on screen.
  int left = x1, top = y1, right = x0 - 1, bottom = y0 - 1;
  bool ownColour = false;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      const engine::Color seen = shown.At(x, y);
      const engine::Color behind = bare.At(x, y);
      if (!Differ(seen, behind)) continue;
      left = std::min(left, x);
      right = std::max(right, x);
      top = std::min(top, y);
      bottom = std::max(bottom, y);
      ownColour = ownColour || Near(seen, engine::Lerp(behind, style.color, alpha)) ||
                  (alpha > 0.99f && Near(seen, style.color));
    }
  if (right < left) {
    // No ink at all and nothing over it: the same colour as its backdrop, the worst case.
    left = x0, top = y0, right = x1 - 1, bottom = y1 - 1;
  } else if (!ownColour) {
    return 0;
  }

  if (style.outlineWidth >= kOutlineAsBackdrop && style.outlineColor.a >= style.color.a)
    return engine::ContrastRatio(style.color, style.outlineColor);
  // Fill over the backdrop as drawn (a fading text blends into what is behind it).
  std::vector<float> ratios;
  for (int y = top; y <= bottom; ++y)
    for (int x = left; x <= right; ++x) {
      const engine::Color behind = bare.At(x, y);
      ratios.push_back(engine::ContrastRatio(engine::Lerp(behind, style.color, alpha), behind));
    }
  const auto at = ratios.begin() + static_cast<long>(ratios.size() * kBackdropPercentile);
  std::nth_element(ratios.begin(), at, ratios.end());
  return *at;
}

TEST_P(TextContrastTest, EveryShownTextStandsOutFromWhatIsBehindIt) {
  const auto& [state, language] = GetParam();
  SessionOptions options;
  options.seed = 5;
  options.language = language;
  options.screen = {640, 1136};
  std::ostringstream out, err;
  ScriptRunner runner(options, out, err);
  std::istringstream script(state->script);
  ASSERT_EQ(runner.Run(script), 0) << err.str();
  engine::Application& app = runner.session().app();
  if (state->then) state->then(app);

  std::string error;
  auto offscreen =
      engine::CreateVideoBackend(engine::VideoBackendKind::Offscreen, app.screen(), error);
  ASSERT_NE(offscreen, nullptr) << error;
  auto recording = std::make_unique<engine::TextRecordingBackend>(std::move(offscreen));
  engine::TextRecordingBackend& backend = *recording;
  engine::Renderer renderer(app, std::move(recording));
  AddGameOverlays(renderer, app);
  engine::PendingCalls calls;
  engine::DesktopAlert card(calls, [](const auto&, const auto&, const auto&) { return -1; });
  if (state->alertCard) {
    const auto handlers = app.FindComponents<AndroidBackButtonHandler>();
    ASSERT_FALSE(handlers.empty());
    const AndroidBackButtonHandler* exit = handlers.front();
    card.Show(exit->title, exit->message, exit->yesButton, exit->noButton);
    ASSERT_TRUE(card.IsOpen());
    renderer.AddOverlay([&card](engine::Painter& painter) { card.Draw(painter); });
  }

  Frame shown, bare;
  Capture(renderer, shown);
  const std::vector<engine::DrawnText> texts = backend.texts();
  const std::vector<engine::DrawnBox> boxes = backend.boxes();
  backend.SetHoldTexts(true);
  Capture(renderer, bare);
  ASSERT_FALSE(texts.empty());

  std::vector<std::string> measured;
  for (const engine::DrawnText& drawn : texts) {
    if (drawn.text.find_first_not_of(" \n") == std::string::npos || drawn.style.color.a <= 0)
      continue;
    const float contrast = ContrastOf(drawn, shown, bare, boxes);
    if (contrast == 0) continue;
    measured.push_back(drawn.text);
    EXPECT_GE(contrast, kMinContrast)
        << state->name << " [" << language << "]: \"" << drawn.text << "\" at (" << drawn.box.x
        << ", " << drawn.box.y << ") has contrast " << contrast << ":1";
  }
  EXPECT_FALSE(measured.empty()) << state->name << ": no text measured";
  for (const std::string& text : state->mustShow)
    EXPECT_TRUE(std::any_of(measured.begin(), measured.end(),
                            [&](const std::string& m) { return m.starts_with(text); }))
        << state->name << " [" << language << "]: \"" << text << "\" not shown";
}

std::string Name(const ::testing::TestParamInfo<TextContrastTest::ParamType>& info) {
  std::string name = std::string(std::get<0>(info.param)->name) + "_" + std::get<1>(info.param);
  std::replace_if(
      name.begin(), name.end(), [](char c) { return !std::isalnum(c); }, '_');
  return name;
}

INSTANTIATE_TEST_SUITE_P(ScreensAndLanguages, TextContrastTest,
                         ::testing::Combine(::testing::ValuesIn([] {
                                              std::vector<const ScreenState*> states;
                                              for (const ScreenState& s : kStates)
                                                states.push_back(&s);
                                              return states;
                                            }()),
                                            ::testing::ValuesIn(kLanguages)),
                         Name);

}  // namespace
}  // namespace game::testing
