// Renderer: frames drawn offscreen and read back from the saved PNG — sprites through the main
// camera, their tint, glow, order and visibility, particles among them, overlays, text — and the
// other backends.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "engine/Application.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TextRecordingBackend.h"
#include "engine/render/WindowBackend.h"
#include "engine/render/WorldText.h"
#include "engine/ui/Text.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// Draws small scenes, mostly into a 60 x 100 offscreen frame, and checks single pixels or counts
// of coloured pixels in the picture read back. The fixture sets up an application, a renderer, a
// main camera and two square sprites; a test adds objects or overlays, calls Capture and then
// reads the result with At, which sees the latest capture. Tests without the fixture record the
// styles of drawn text or drive the None and Window backends directly.
struct Pixel {
  int r = 0;
  int g = 0;
  int b = 0;
  int Sum() const { return r + g + b; }
};

// Channels are compared separately, so a failure shows which one is off. Six steps of tolerance
// absorb rounding, such as 127 or 128 for half of 255.
void ExpectPixelNear(Pixel actual, Pixel expected, const std::string& where) {
  constexpr int kTolerance = 6;
  EXPECT_NEAR(actual.r, expected.r, kTolerance) << where;
  EXPECT_NEAR(actual.g, expected.g, kTolerance) << where;
  EXPECT_NEAR(actual.b, expected.b, kTolerance) << where;
}

// Without a display, SDL's video subsystem (needed for windows) runs on its dummy driver.
void UseDummyVideoWithoutDisplay() {
  // The final 0 tells setenv not to overwrite, so a driver already chosen in the environment stays
  // in force.
  if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"))
    setenv("SDL_VIDEODRIVER", "dummy", 0);
}

// A 60 x 100 screen seen by a camera of orthographicSize 5 at the origin: 10 pixels per unit,
// the world origin at pixel (30, 50).
class OffscreenFrame : public testing::Test {
 protected:
  static constexpr int kWidth = 60;
  static constexpr int kHeight = 100;

  // The screen size has to be in the options here, because SetUp later creates the backend from
  // app_.screen().
  OffscreenFrame() : app_(ScreenOptions(kWidth, kHeight)) {}

  static AppOptions ScreenOptions(int width, int height) {
    AppOptions options;
    options.screen.width = width;
    options.screen.height = height;
    return options;
  }

  void SetUp() override {
    UseDummyVideoWithoutDisplay();
    // Process id and test name together keep test processes running side by side out of each
    // other's files.
    dir_ =
        fs::temp_directory_path() / ("blockhop_render_" + std::to_string(getpid()) + "_" +
                                     testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_);
    std::string error;
    auto backend = CreateVideoBackend(VideoBackendKind::Offscreen, app_.screen(), error);
    // A fatal failure in SetUp makes GoogleTest skip the test body, so no test goes on without a
    // renderer.
    ASSERT_NE(backend, nullptr) << error;
    renderer_.emplace(app_, std::move(backend));
    GameObject& cam = app_.CreateObject("Main Camera");
    cam.SetTag("MainCamera");
    cam.transform().SetPosition({0, 0, -10});
    // The camera belongs to its object. This pointer lets tests change the view, and it is valid
    // only until that object is destroyed.
    camera_ = &cam.AddComponent<Camera>();
    // Blue has no red or green in it, so a red or white sprite differs clearly from the background
    // in those channels.
    camera_->backgroundColor = Color::Hex(0x0000FF);
    red_ = SquareSprite("red", "#ff0000");
    white_ = SquareSprite("white", "#ffffff");
  }

  void TearDown() override {
    // The renderer was built on app_, so it goes while the application is still alive.
    renderer_.reset();
    fs::remove_all(dir_);
  }

  // A 2 x 2 unit square of one colour (20 pixels at 10 per unit).
  SpritePtr SquareSprite(const std::string& name, const std::string& fill) {
    const fs::path path = dir_ / (name + ".svg");
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // LoadSprite opens it.
    std::ofstream(path) << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"20\" height=\"20\">"
                        << "<rect width=\"20\" height=\"20\" fill=\"" << fill << "\"/></svg>";
    return LoadSprite(path.string(), 10);
  }

  // Objects are created in call order, which decides what is on top between sprites of equal
  // sortingOrder. The returned reference lets a test change the sprite between captures and must
  // not be used once the object is destroyed.
  SpriteRenderer& AddSprite(const std::string& name, SpritePtr sprite, Vec3 position = {}) {
    GameObject& o = app_.CreateObject(name);
    o.transform().SetPosition(position);
    auto& r = o.AddComponent<SpriteRenderer>();
    r.sprite = std::move(sprite);
    return r;
  }

  // Renders a frame, saves it and reads it back.
  void Capture() {
    // ASSERT macros need a function returning void, so the picture is left in frame_ instead of
    // being returned.
    const std::string path = (dir_ / "frame.png").string();
    ASSERT_TRUE(renderer_->SaveScreenshot(path));
    SDL_Surface* loaded = IMG_Load(path.c_str());
    ASSERT_NE(loaded, nullptr) << IMG_GetError();
    // The previous frame is released here, so a test that compares two captures copies the Pixel
    // values it needs before capturing again.
    if (frame_) SDL_FreeSurface(frame_);
    // The loaded PNG may come in another pixel layout; converting it to 32-bit ARGB lets At use
    // fixed shifts.
    frame_ = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(loaded);
    ASSERT_NE(frame_, nullptr);
  }

  // Needs an earlier Capture, and x and y inside the frame, as nothing is checked here. Pitch
  // counts bytes, so the row is found on a byte pointer before it is read as 32-bit pixels. Alpha
  // is dropped.
  Pixel At(int x, int y) const {
    const auto* row = static_cast<const Uint8*>(frame_->pixels) + y * frame_->pitch;
    const Uint32 argb = reinterpret_cast<const Uint32*>(row)[x];
    return {static_cast<int>((argb >> 16) & 0xFF), static_cast<int>((argb >> 8) & 0xFF),
            static_cast<int>(argb & 0xFF)};
  }

  ~OffscreenFrame() override {
    // TearDown leaves the last frame alone; it is freed here, and a test that captured nothing has
    // a null pointer.
    if (frame_) SDL_FreeSurface(frame_);
  }

  static constexpr Pixel kRed{255, 0, 0};
  // Same colour as the camera's background in SetUp, so expecting kBlue means that nothing was
  // drawn there.
  static constexpr Pixel kBlue{0, 0, 255};

  Application app_;
  // Optional because the renderer can be built only once SetUp has a backend to hand over.
  std::optional<Renderer> renderer_;
  Camera* camera_ = nullptr;
  SpritePtr red_;
  SpritePtr white_;
  fs::path dir_;
  SDL_Surface* frame_ = nullptr;
};

// The 2 x 2 unit square at the origin covers pixels 20 to 39 across and 40 to 59 down. The checks
// sit one pixel inside its corner, two rows above its top edge and a little beyond its right edge,
// so a wrong scale or offset fails at least one of them.
TEST_F(OffscreenFrame, DrawsASpriteThroughTheMainCamera) {
  AddSprite("red", red_);
  Capture();
  EXPECT_EQ(frame_->w, kWidth);
  EXPECT_EQ(frame_->h, kHeight);
  ExpectPixelNear(At(30, 50), kRed, "centre");
  ExpectPixelNear(At(21, 41), kRed, "inside the top-left corner");
  ExpectPixelNear(At(0, 0), kBlue, "screen corner");
  ExpectPixelNear(At(30, 38), kBlue, "above the sprite");
  ExpectPixelNear(At(42, 50), kBlue, "right of the sprite");
}

TEST_F(OffscreenFrame, WorldUpIsScreenUpAndTheCameraCentresTheView) {
  AddSprite("red", red_, {0, 3, 0});
  camera_->transform().SetPosition({-2, 0, -10});
  Capture();
  // World (0, 3) is 2 units right of the view centre and 3 up: pixel (50, 20).
  ExpectPixelNear(At(50, 20), kRed, "moved sprite");
  // The view centre is now world (-2, 0), while the sprite's left edge is at x -1, pixel 40.
  ExpectPixelNear(At(30, 50), kBlue, "view centre");
  // If world y were not turned over for the screen, the sprite would land here, 30 pixels below
  // the centre instead of above it.
  ExpectPixelNear(At(50, 80), kBlue, "mirror image below");
}

TEST_F(OffscreenFrame, GlowBrightensTheSprite) {
  SpriteRenderer& r = AddSprite("red", red_);
  Capture();
  const Pixel plain = At(30, 50);
  r.SetFloat(SpriteRenderer::kGlow, 1.5f);
  Capture();
  const Pixel glowing = At(30, 50);
  r.SetFloat(SpriteRenderer::kGlow, 3);
  Capture();
  const Pixel brightest = At(30, 50);
  // Plain red is already at 255 in its red channel, so the extra 60 has to come from green and
  // blue: the sum must pass 315 at glow 1.5 and rise by more than 60 again at glow 3.
  EXPECT_GT(glowing.Sum(), plain.Sum() + 60);
  EXPECT_GT(brightest.Sum(), glowing.Sum() + 60);
  EXPECT_GE(glowing.r, plain.r);
  ExpectPixelNear(At(0, 0), kBlue, "glow stays inside the sprite");
}

// A glow is light added over the picture: a two-toned sprite (a dark and a light half, as the
// grain of a wooden block) gets brighter in both halves and keeps the difference between them,
// where a wash towards one colour would flatten it.
TEST_F(OffscreenFrame, GlowKeepsThePatternOfTheSprite) {
  const fs::path path = dir_ / "two_tone.svg";
  std::ofstream(path) << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"20\" height=\"20\">"
                      << "<rect width=\"10\" height=\"20\" fill=\"#503018\"/>"
                      << "<rect x=\"10\" width=\"10\" height=\"20\" fill=\"#a08060\"/></svg>";
  SpriteRenderer& r = AddSprite("two tone", LoadSprite(path.string(), 10));
  Capture();
  // The sprite spans columns 20 to 39 with its colour change at 30, so 25 and 35 are the middles
  // of the dark and the light half.
  const Pixel plainDark = At(25, 50);
  const Pixel plainLight = At(35, 50);
  // From the fills, the dark half sums to 80 + 48 + 24 = 152 and the light one to 160 + 128 + 96 =
  // 384, a contrast of about 232.
  const int plainContrast = plainLight.Sum() - plainDark.Sum();
  ASSERT_GT(plainContrast, 150);
  Pixel previousDark = plainDark;
  // The values must rise, since the dark half is compared with the step before it, not with the
  // plain picture.
  for (float glow : {1.0f, 2.0f, 3.0f}) {
    r.SetFloat(SpriteRenderer::kGlow, glow);
    Capture();
    const Pixel dark = At(25, 50);
    const Pixel light = At(35, 50);
    const std::string where = "glow " + std::to_string(glow);
    EXPECT_GT(dark.Sum(), previousDark.Sum() + 30) << where;
    EXPECT_GE(light.Sum(), plainLight.Sum()) << where;
    // A tenth of the contrast may be lost: with 232 to begin with, the halves must stay at least
    // 208 apart.
    EXPECT_GE(light.Sum() - dark.Sum(), plainContrast * 9 / 10) << where;
    previousDark = dark;
  }
}

TEST_F(OffscreenFrame, TintMultipliesAndAlphaBlends) {
  SpriteRenderer& r = AddSprite("white", white_);
  r.color = Color{0, 1, 0, 1};
  Capture();
  ExpectPixelNear(At(30, 50), {0, 255, 0}, "green tint");
  r.color = Color{1, 1, 1, 0.5f};
  Capture();
  // Red and green are half of 255 over 0, about 128; blue is 255 in both the sprite and the
  // background and so stays full.
  ExpectPixelNear(At(30, 50), {128, 128, 255}, "half-transparent white over blue");
}

TEST_F(OffscreenFrame, SortingOrderThenCreationOrderDecideWhatIsOnTop) {
  SpriteRenderer& first = AddSprite("red", red_);
  SpriteRenderer& second = AddSprite("white", white_);
  Capture();
  ExpectPixelNear(At(30, 50), {255, 255, 255}, "equal order: the later one on top");
  // Red was created first and lost the tie, so only its higher order can bring it to the front
  // now.
  first.sortingOrder = 1;
  Capture();
  ExpectPixelNear(At(30, 50), kRed, "higher sortingOrder on top");
  second.sortingOrder = 2;
  Capture();
  ExpectPixelNear(At(30, 50), {255, 255, 255}, "higher sortingOrder on top");
  // z does not take part in the order.
  second.transform().SetPosition({0, 0, 50});
  // Red and white now lie on opposite sides of the camera's z of -10, yet the orders 1 and 2 still
  // decide.
  first.transform().SetPosition({0, 0, -50});
  Capture();
  ExpectPixelNear(At(30, 50), {255, 255, 255}, "z ignored");
}

TEST_F(OffscreenFrame, HiddenRenderersAreNotDrawn) {
  SpriteRenderer& r = AddSprite("red", red_);
  r.SetEnabled(false);
  Capture();
  ExpectPixelNear(At(30, 50), kBlue, "disabled renderer");
  // The component's own switch is turned back on before the object is made inactive, so the next
  // check tests the object's state alone.
  r.SetEnabled(true);
  r.gameObject().SetActive(false);
  Capture();
  ExpectPixelNear(At(30, 50), kBlue, "inactive object");
  r.gameObject().SetActive(true);
  // The renderer component goes with its object, so r must not be used after this call.
  app_.DestroyImmediate(r.gameObject());
  Capture();
  ExpectPixelNear(At(30, 50), kBlue, "destroyed object");
}

TEST_F(OffscreenFrame, RotationScaleAndFlipPlaceThePicture) {
  // A 2 x 2 square scaled to 4 x 1, pivot at its left edge, turned a quarter counter-clockwise:
  // it then points up from the origin.
  auto sprite = std::make_shared<Sprite>(*white_);
  // The pivot is changed on a copy; white_ itself is shared and keeps its own pivot.
  sprite->pivot = {0, 0.5f};
  SpriteRenderer& r = AddSprite("bar", sprite);
  // Unturned, the bar would run from x 0 to 4 and y -0.5 to 0.5. After the quarter turn it covers
  // x -0.5 to 0.5 and y 0 to 4, which is columns 25 to 35 and rows 10 to 50 on screen.
  r.transform().SetLocalScale({2, 0.5f, 1});
  r.transform().SetEulerAngles({0, 0, 90});
  Capture();
  ExpectPixelNear(At(30, 30), {255, 255, 255}, "above the pivot");
  ExpectPixelNear(At(30, 60), kBlue, "below the pivot");
  ExpectPixelNear(At(40, 45), kBlue, "beside the bar");
  // Mirrored about the pivot, the bar points down instead.
  r.flipX = true;
  Capture();
  ExpectPixelNear(At(30, 30), kBlue, "above the pivot, flipped");
  // The mirrored bar covers rows 50 to 90, so this point lies in its middle.
  ExpectPixelNear(At(30, 70), {255, 255, 255}, "below the pivot, flipped");
}

TEST_F(OffscreenFrame, ParticlesDrawAmongSpritesBySortingOrder) {
  // One still, green 2 x 2 square particle at the origin, between a red and a white sprite.
  GameObject& o = app_.CreateObject("effect");
  auto& system = o.AddComponent<ParticleSystem>();
  system.settings.burstCount = {1, 1};
  system.settings.startSpeed = {0, 0};
  // Start and end values are equal here and for the colour, so the particle looks the same at
  // whatever age a frame catches it.
  system.settings.startSize = system.settings.endSize = {2, 2};
  system.settings.startColor = system.settings.endColor = Color{0, 1, 0, 1};
  system.settings.sprite = white_;
  // Puts the particle between the red sprite, left at its default order, and the white one at 2.
  system.settings.sortingOrder = 1;
  SpriteRenderer& below = AddSprite("red", red_);
  SpriteRenderer& above = AddSprite("white", white_);
  above.sortingOrder = 2;
  Capture();
  ExpectPixelNear(At(30, 50), {255, 255, 255}, "no particle before Play");
  system.Play();
  // The white sprite would cover the particle, so it is hidden while the particle's colour and
  // extent are checked.
  above.gameObject().SetActive(false);
  Capture();
  ExpectPixelNear(At(30, 50), {0, 255, 0}, "particle over the lower sprite");
  ExpectPixelNear(At(21, 41), {0, 255, 0}, "particle as large as its size");
  ExpectPixelNear(At(30, 38), kBlue, "nothing beyond its size");
  above.gameObject().SetActive(true);
  Capture();
  ExpectPixelNear(At(30, 50), {255, 255, 255}, "higher sprite over the particle");
  // Both sprites now tie with the system at 1. They were created after the effect object, so
  // creation order alone would have put them on top of the particle.
  below.sortingOrder = 1;
  above.sortingOrder = 1;
  Capture();
  ExpectPixelNear(At(30, 50), {0, 255, 0}, "equal order: particles over sprites");
  EXPECT_EQ(renderer_->VisibleParticles(), std::vector<ParticleSystem*>{&system});
  o.SetActive(false);
  Capture();
  ExpectPixelNear(At(30, 50), {255, 255, 255}, "inactive system not drawn");
  o.SetActive(true);
  // The object moves to pixel column 60. A particle tied to it would cover columns 50 to 70 and
  // leave (30, 50) to the white sprite.
  o.transform().SetPosition({3, 0, 0});
  // One step of the application lets the system update with its object at the new place before the
  // frame is drawn.
  app_.StepFrame();
  Capture();
  ExpectPixelNear(At(30, 50), {0, 255, 0}, "world space: the particle stays where it was made");
}

TEST_F(OffscreenFrame, OverlaysDrawAfterTheWorldInOrder) {
  AddSprite("red", red_);
  // The green square covers columns 25 to 34 and the yellow one, added last, columns 20 to 29.
  // They overlap in 25 to 29, so column 27 shows which came later and column 32 shows green alone.
  // The returned handle is kept for RemoveOverlay.
  const auto green = renderer_->AddOverlay([](Painter& p) {
    p.FillRect({25, 45, 10, 10}, Color{0, 1, 0, 1});
  });
  renderer_->AddOverlay([](Painter& p) { p.FillRect({0, 0, 10, 10}, Color{1, 1, 1, 0.5f}); });
  renderer_->AddOverlay([](Painter& p) { p.FillRect({20, 45, 10, 10}, Color{1, 1, 0, 1}); });
  Capture();
  ExpectPixelNear(At(32, 50), {0, 255, 0}, "overlay over the sprite");
  ExpectPixelNear(At(27, 50), {255, 255, 0}, "later overlay over an earlier one");
  ExpectPixelNear(At(5, 5), {128, 128, 255}, "blended rectangle");
  ExpectPixelNear(At(21, 41), kRed, "sprite outside the overlays");
  renderer_->RemoveOverlay(green);
  Capture();
  ExpectPixelNear(At(32, 50), kRed, "removed overlay");
}

// A second camera over the main one, seeing only layer 3; the red square stays on layer 0.
TEST_F(OffscreenFrame, CamerasDrawInDepthOrderEachOnlyTheLayersOfItsMask) {
  AddSprite("red", red_);
  SpriteRenderer& white = AddSprite("white", white_, {2, 0, 0});
  white.gameObject().SetLayer(3);
  // Clears bit 3 and keeps the others, so the white square on layer 3 can reach the frame only
  // through the second camera.
  camera_->cullingMask = Camera::kEverything & ~(1u << 3);
  GameObject& second = app_.CreateObject("Second Camera");
  second.transform().SetPosition({0, 0, -10});
  auto& over = second.AddComponent<Camera>();
  over.depth = 1;
  over.cullingMask = 1u << 3;
  // The second camera must not clear, or the main camera's picture would be gone before its own
  // layer is drawn.
  over.clearFlags = CameraClear::Nothing;
  std::vector<const Camera*> passes;
  // Called once for each camera drawn, in drawing order. The list grows over several captures,
  // which is why it is emptied before the last one.
  renderer_->SetCameraPass([&](const Camera& c, Painter&) { passes.push_back(&c); });

  Capture();
  ExpectPixelNear(At(30, 50), kRed, "main camera's layer");
  ExpectPixelNear(At(50, 50), {255, 255, 255}, "second camera's layer, over the main view");
  EXPECT_EQ(passes, (std::vector<const Camera*>{camera_, &over}));

  over.clearFlags = CameraClear::SolidColor;
  over.backgroundColor = Color{0, 1, 0, 1};
  Capture();
  ExpectPixelNear(At(30, 50), {0, 255, 0}, "a clearing camera hides the cameras before it");
  ExpectPixelNear(At(50, 50), {255, 255, 255}, "and draws its own layer");

  // Below the main camera's depth, the second view is drawn first and then painted over by the
  // main camera's blue clear; the main mask leaves out layer 3, so white does not return.
  over.depth = -1;
  Capture();
  ExpectPixelNear(At(30, 50), kRed, "drawn first, the second camera is under the main one");
  ExpectPixelNear(At(50, 50), {0, 0, 255}, "whose clear hides what was drawn before");

  second.SetActive(false);
  // With depth 1 and a solid clear the second camera would cover the whole view if it were still
  // drawn, so blue at (50, 50) shows that it was skipped.
  over.depth = 1;
  passes.clear();
  Capture();
  ExpectPixelNear(At(50, 50), {0, 0, 255}, "an inactive camera draws nothing");
  EXPECT_EQ(passes, (std::vector<const Camera*>{camera_}));
}

TEST_F(OffscreenFrame, TextIsDrawnInsideItsBoxAsAligned) {
  TextStyle style;
  style.pixelSize = 20;
  style.align = TextAlign::UpperLeft;
  Rect box{0, 0, 60, 100};
  // Style and box are captured by reference, so a later change to style takes effect at the next
  // Capture without a new overlay. Both must outlive the captures.
  renderer_->AddOverlay([&](Painter& p) { p.DrawText("Hi\nHi", style, box); });
  auto whiteIn = [&](int x0, int y0, int x1, int y1) {
    int count = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) count += At(x, y).Sum() > 600;
    return count;
  };
  Capture();
  EXPECT_GT(whiteIn(0, 0, 30, 25), 5) << "first line at the top left";
  EXPECT_GT(whiteIn(0, 25, 30, 50), 5) << "second line below it";
  EXPECT_EQ(whiteIn(0, 55, 60, 100), 0) << "nothing in the lower half";
  EXPECT_EQ(whiteIn(40, 0, 60, 100), 0) << "nothing at the right";

  style.align = TextAlign::LowerRight;
  Capture();
  EXPECT_EQ(whiteIn(0, 0, 60, 50), 0) << "nothing in the upper half";
  EXPECT_GT(whiteIn(30, 75, 60, 100), 5) << "last line at the bottom right";
}

TEST_F(OffscreenFrame, AWordTooWideForItsBoxShrinksInsteadOfBreakingWhenAsked) {
  TextStyle style;
  style.pixelSize = 20;
  style.align = TextAlign::UpperLeft;
  const Rect box{0, 0, 60, 100};
  renderer_->AddOverlay([&](Painter& p) { p.DrawText("ОТКРЫТЬ", style, box); });
  auto whiteRows = [&](int y0, int y1) {
    int count = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = 0; x < kWidth; ++x) count += At(x, y).Sum() > 600;
    return count;
  };
  Capture();
  // A 20-pixel line starting at the top stays above row 24, so white pixels from there down belong
  // to a second line.
  EXPECT_GT(whiteRows(24, 100), 5) << "broken over two lines at full size";
  style.shrinkToFit = true;
  Capture();
  EXPECT_GT(whiteRows(0, 24), 5);
  EXPECT_EQ(whiteRows(24, 100), 0) << "one smaller line";
}

TEST_F(OffscreenFrame, JapaneseTextIsDrawnFromAFaceOfAFontCollection) {
  TextStyle style;
  style.pixelSize = 14;
  // This test depends on the font being installed at this path. A .ttc file holds several faces,
  // and faceIndex picks one of them.
  style.font = std::make_shared<const Font>(
      Font{.path = "/usr/share/fonts/opentype/noto/NotoSansCJK-Bold.ttc", .faceIndex = 0});
  renderer_->AddOverlay([&](Painter& p) { p.DrawText("設定", style, Rect{0, 40, 60, 20}); });
  auto white = [&](int y0, int y1) {
    int count = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = 0; x < kWidth; ++x) count += At(x, y).Sum() > 600;
    return count;
  };
  Capture();
  EXPECT_GT(white(40, 60), 20) << "the two characters' strokes";
  // Rows 38, 39, 60 and 61 are left out, giving strokes two pixels of leeway around the box's rows
  // 40 to 59.
  EXPECT_EQ(white(0, 38) + white(62, 100), 0) << "only inside the box";
}

TEST_F(OffscreenFrame, WorldTextIsDrawnAtItsObjectOverTheSpritesAndFollowsTheCamera) {
  // Screen 60 x 100 at orthographic size 5: 10 pixels per unit, the camera at the centre.
  AddSprite("under", white_, {0, 2, 0}).sortingOrder = 50;
  GameObject& o = app_.CreateObject("label");
  o.transform().SetPosition({0, 2, 0});  // 20 pixels above the centre: y 30 on screen
  auto& label = o.AddComponent<WorldText>();
  label.text = "II";
  label.fontSize = 1.5f;
  label.size = {4, 2};
  label.color = Color::Hex(0xff0000);
  auto redIn = [&](int y0, int y1) {
    int count = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = 0; x < kWidth; ++x) {
        const Pixel p = At(x, y);
        // White has high green and blue and the background has no red, so neither the sprite under
        // the label nor the empty view is counted.
        count += p.r > 200 && p.g < 80 && p.b < 80;
      }
    return count;
  };
  Capture();
  EXPECT_GT(redIn(20, 40), 5) << "drawn over the white sprite at its object";
  EXPECT_EQ(redIn(50, 100), 0);

  // The label is now 4 units above the view centre: 50 - 4 * 10 puts it at row 10.
  camera_->transform().SetPosition({0, -2, -10});  // the view moves down: the label goes up
  Capture();
  EXPECT_GT(redIn(0, 20), 5);
  EXPECT_EQ(redIn(30, 100), 0);

  label.color.a = 0;  // invisible labels draw nothing
  Capture();
  EXPECT_EQ(redIn(0, 100), 0);
}

TEST_F(OffscreenFrame, AnOutlineRingsTheGlyphsInItsColourEvenlyOnEveryLine) {
  TextStyle style;
  style.pixelSize = 24;
  style.outlineColor = Color::Hex(0x00ff00);
  const Rect box{0, 0, 60, 100};
  renderer_->AddOverlay([&](Painter& p) { p.DrawText("Hi\nHi", style, box); });
  struct Ink {
    int count = 0;
    // Starts as an empty box with left beyond right and top beyond bottom, so the first pixel
    // added sets all four sides.
    int left = kWidth, top = kHeight, right = -1, bottom = -1;
    void Add(int x, int y) {
      ++count;
      left = std::min(left, x);
      right = std::max(right, x);
      top = std::min(top, y);
      bottom = std::max(bottom, y);
    }
  };
  // Fill pixels are the only ones with red in them; ring pixels are pure green.
  auto measure = [&](Ink& fill, Ink& ring) {
    Capture();
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) {
        const Pixel p = At(x, y);
        if (p.r > 200) fill.Add(x, y);
        if (p.g > 200 && p.r < 60 && p.b < 60) ring.Add(x, y);
      }
  };
  // Measured first as the reference for the outlined text. The style already has an outline colour
  // but no width yet.
  Ink plainFill, noRing;
  measure(plainFill, noRing);
  EXPECT_EQ(noRing.count, 0) << "an outline colour without a width draws nothing";

  style.outlineWidth = 0.125f;  // 3 px at 24 px
  Ink fill, ring;
  measure(fill, ring);
  EXPECT_GT(ring.count, fill.count / 2) << "a ring around the glyphs";
  // Edge pixels now blend with green instead of blue, so a few may drop out of the count. A ring
  // drawn over the glyphs would cost far more than a tenth.
  EXPECT_GE(fill.count, plainFill.count * 9 / 10) << "the ring goes under the fill";
  EXPECT_EQ(fill.left, plainFill.left);
  EXPECT_EQ(fill.bottom, plainFill.bottom) << "the fill stays where it was";
  // The same width on every side, the second line's included (its ring is not shifted).
  for (const auto& [side, grown] :
       {std::pair{"left", fill.left - ring.left}, std::pair{"right", ring.right - fill.right},
        std::pair{"top", fill.top - ring.top}, std::pair{"bottom", ring.bottom - fill.bottom}})
    EXPECT_NEAR(grown, 3, 1) << side;
}

TEST(TextOutline, LabelsPassTheirOutlineToThePainterFadingWithTheText) {
  Application app;
  std::string error;
  auto recording = std::make_unique<TextRecordingBackend>(
      CreateVideoBackend(VideoBackendKind::None, app.screen(), error));
  // Taken before the pointer is moved into the renderer. It stays valid because the renderer,
  // which now owns the backend, lives to the end of the test.
  TextRecordingBackend& backend = *recording;
  Renderer renderer(app, std::move(recording));
  GameObject& cam = app.CreateObject("Main Camera");
  cam.SetTag("MainCamera");
  cam.transform().SetPosition({0, 0, -10});
  cam.AddComponent<Camera>();
  GameObject& world = app.CreateObject("world");
  auto& label = world.AddComponent<WorldText>();
  label.text = "+2";
  label.color.a = 0.5f;
  label.outlineColor = Color::Hex(0x102040, 0.8f);
  label.outlineWidth = 0.1f;
  GameObject& ui = app.CreateObject("ui");
  auto& caption = ui.AddComponent<Text>();
  caption.text = "GO";
  // Copies the colour with its alpha of 0.8, which the fading checks below start from.
  caption.outlineColor = label.outlineColor;
  caption.outlineWidth = 0.2f;

  renderer.Render();
  // Drawn by hand after Render, so the world label is record 0 and the caption record 1. The
  // second argument is the group's alpha.
  caption.Draw(backend.painter(), 0.25f);
  ASSERT_EQ(backend.texts().size(), 2u);
  const TextStyle& w = backend.texts()[0].style;
  EXPECT_EQ(backend.texts()[0].text, "+2");
  EXPECT_FLOAT_EQ(w.outlineWidth, 0.1f);
  // 0.8 of the outline times 0.5 of the label's own colour gives 0.4.
  EXPECT_FLOAT_EQ(w.outlineColor.a, 0.4f) << "the ring fades with the label";
  EXPECT_FLOAT_EQ(w.outlineColor.b, label.outlineColor.b);
  const TextStyle& t = backend.texts()[1].style;
  EXPECT_FLOAT_EQ(t.outlineWidth, 0.2f);
  // 0.8 of the outline times the group's 0.25 gives 0.2.
  EXPECT_FLOAT_EQ(t.outlineColor.a, 0.2f) << "and with the canvas group";
  EXPECT_FLOAT_EQ(t.color.a, 0.25f);
}

TEST_F(OffscreenFrame, WithoutCameraOnlyOverlaysDraw) {
  AddSprite("red", red_);
  // camera_ points to nothing valid from here on, so the rest of the test leaves it alone.
  app_.DestroyImmediate(camera_->gameObject());
  renderer_->AddOverlay([](Painter& p) { p.FillRect({0, 0, 10, 10}, Color{1, 1, 1, 1}); });
  Capture();
  ExpectPixelNear(At(30, 50), {0, 0, 0}, "black, no sprite");
  ExpectPixelNear(At(5, 5), {255, 255, 255}, "overlay");
}

TEST_F(OffscreenFrame, FollowsTheScreenSize) {
  AddSprite("red", red_);
  app_.ChangeScreen({120, kHeight, {0, 0, 120, kHeight}});
  Capture();
  EXPECT_EQ(frame_->w, 120);
  EXPECT_EQ(renderer_->backend().painter().Width(), 120);
  ExpectPixelNear(At(60, 50), kRed, "centre of the wider screen");
  ExpectPixelNear(At(30, 50), kBlue, "old centre");
}

TEST_F(OffscreenFrame, UnreadableSavePathFails) {
  testing::internal::CaptureStderr();
  // The parent directories do not exist and saving does not create them. The failure shows both in
  // the return value and as a line on stderr.
  EXPECT_FALSE(renderer_->SaveScreenshot((dir_ / "missing" / "dir" / "x.png").string()));
  EXPECT_NE(testing::internal::GetCapturedStderr().find("RENDER: "), std::string::npos);
}

// A painter that only notes which sprites it was asked to draw and to make ready, and at what size.
class NotingPainter final : public Painter {
 public:
  struct Noted {
    std::string name;
    float width;
    float height;
    bool flipX;
  };
  void DrawSprite(const Sprite& sprite, Rect dst, float, Vec2, Color, float) override {
    drawn.push_back({sprite.name, dst.width, dst.height, false});
  }
  void PrepareSprite(const Sprite& sprite, float width, float height, bool flipX, bool) override {
    prepared.push_back({sprite.name, width, height, flipX});
  }
  void FillRect(Rect, Color) override {}
  void DrawText(std::string_view, const TextStyle&, Rect) override {}
  int Width() const override { return 60; }
  int Height() const override { return 100; }
  std::vector<Noted> drawn;
  std::vector<Noted> prepared;
};

class NotingBackend final : public VideoBackend {
 public:
  VideoBackendKind Kind() const override { return VideoBackendKind::None; }
  void Begin(Color) override {}
  void End() override {}
  Painter& painter() override { return painter_; }
  int Width() const override { return 60; }
  int Height() const override { return 100; }
  void Resize(int, int) override {}
  bool SavePNG(const std::string&) override { return false; }
  bool PollEvents(Input&, Screen&) override { return true; }
  NotingPainter painter_;
};

TEST(ReadyOutOfView, AnOutOfViewSpriteIsMadeReadyAtItsDrawnSizeOnlyWhenAsked) {
  AppOptions options;
  options.screen.width = 60;
  options.screen.height = 100;
  Application app(options);
  auto noting = std::make_unique<NotingBackend>();
  NotingPainter& painter = noting->painter_;
  Renderer renderer(app, std::move(noting));
  GameObject& cam = app.CreateObject("Main Camera");
  cam.SetTag("MainCamera");
  cam.transform().SetPosition({0, 0, -10});
  cam.AddComponent<Camera>();  // 10 units tall: 10 pixels a unit
  auto add = [&](const char* name, Vec3 at, bool ready) -> SpriteRenderer& {
    auto sprite = std::make_shared<Sprite>();
    sprite->name = name;
    sprite->pixelWidth = 200;  // 2 x 3 units at 100 pixels a unit
    sprite->pixelHeight = 300;
    GameObject& o = app.CreateObject(name);
    o.transform().SetPosition(at);
    auto& r = o.AddComponent<SpriteRenderer>();
    r.sprite = sprite;
    r.readyOutOfView = ready;
    return r;
  };
  add("shown", {0, 0, 0}, true);
  add("away", {40, 0, 0}, false);
  SpriteRenderer& board = add("board", {-40, 0, 0}, true);
  board.transform().SetLocalScale({-1.5f, 1, 1});
  renderer.Render();
  ASSERT_EQ(painter.drawn.size(), 1u);
  EXPECT_EQ(painter.drawn[0].name, "shown");
  ASSERT_EQ(painter.prepared.size(), 1u) << "only the one asked for, and only out of view";
  EXPECT_EQ(painter.prepared[0].name, "board");
  EXPECT_FLOAT_EQ(painter.prepared[0].width, 30);
  EXPECT_FLOAT_EQ(painter.prepared[0].height, 30);
  EXPECT_TRUE(painter.prepared[0].flipX);
}

TEST(VideoBackend, NoneDrawsNothingAndSavesNothing) {
  Application app;
  std::string error;
  auto backend = CreateVideoBackend(VideoBackendKind::None, app.screen(), error);
  ASSERT_NE(backend, nullptr) << error;
  EXPECT_EQ(backend->painter().Width(), app.screen().width);
  Renderer renderer(app, std::move(backend));
  int overlayCalls = 0;
  renderer.AddOverlay([&](Painter&) { ++overlayCalls; });
  renderer.Render();
  // The overlay still runs with this backend, so code inside overlays must not count on a visible
  // frame.
  EXPECT_EQ(overlayCalls, 1);
  EXPECT_TRUE(renderer.PollEvents());
  testing::internal::CaptureStderr();
  EXPECT_FALSE(renderer.SaveScreenshot("unused.png"));
  EXPECT_NE(testing::internal::GetCapturedStderr().find("RENDER: unused.png"), std::string::npos);
}

TEST(VideoBackend, WindowWithoutUsableDisplayIsReported) {
  const char* before = std::getenv("SDL_VIDEODRIVER");
  // Copied at once, because changing the environment may invalidate the pointer getenv returned.
  // Afterwards before serves only to tell whether the variable was set.
  const std::string saved = before ? before : "";
  setenv("SDL_VIDEODRIVER", "no-such-driver", 1);
  std::string error;
  auto backend = CreateVideoBackend(VideoBackendKind::Window, Screen{}, error);
  // Restored before the checks, as later tests in the same process may open a window of their own.
  if (before)
    setenv("SDL_VIDEODRIVER", saved.c_str(), 1);
  else
    unsetenv("SDL_VIDEODRIVER");
  EXPECT_EQ(backend, nullptr);
  EXPECT_NE(error.find("cannot open a window"), std::string::npos) << error;
}

TEST(VideoBackend, WindowFeedsEventsIntoInputAndScreen) {
  UseDummyVideoWithoutDisplay();
  Screen screen;
  screen.width = 90;
  screen.height = 160;
  std::string error;
  auto backend = CreateVideoBackend(VideoBackendKind::Window, screen, error);
  ASSERT_NE(backend, nullptr) << error;
  Input input;
  auto push = [](SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); };
  // Opening the window may queue events of its own. They are pumped in and flushed so that
  // PollEvents sees just the ones pushed below.
  SDL_PumpEvents();
  SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);

  SDL_Event e{};
  e.button.type = SDL_MOUSEBUTTONDOWN;
  e.button.button = SDL_BUTTON_LEFT;
  e.button.x = 10;
  e.button.y = 20;
  // SDL copies the event into its queue, so e can be cleared and filled again straight away.
  push(e);
  e = {};
  e.key.type = SDL_KEYDOWN;
  e.key.keysym.sym = SDLK_SPACE;
  push(e);
  ASSERT_TRUE(backend->PollEvents(input, screen));
  EXPECT_TRUE(input.IsPointerPressed());
  EXPECT_EQ(input.PointerPosition(), (Vec2{10, 20}));
  EXPECT_TRUE(input.IsKeyPressed(Key::Space));
  // Closes the first batch, so that the checks below concern the second one.
  input.EndFrame();

  e = {};
  e.button.type = SDL_MOUSEBUTTONUP;
  // The left button went down in the first batch; letting go of the right one must not count as
  // the pointer's release.
  e.button.button = SDL_BUTTON_RIGHT;
  push(e);
  e = {};
  e.tfinger.type = SDL_FINGERDOWN;
  e.tfinger.fingerId = 7;
  e.tfinger.x = 0.5f;
  e.tfinger.y = 0.25f;
  push(e);
  e.tfinger.fingerId = 8;  // a second finger is not the pointer
  e.tfinger.x = 0.9f;
  push(e);
  e = {};
  e.key.type = SDL_KEYUP;
  e.key.keysym.sym = SDLK_ESCAPE;
  push(e);
  ASSERT_TRUE(backend->PollEvents(input, screen));
  EXPECT_FALSE(input.IsPointerReleased()) << "only the left button is the pointer";
  EXPECT_TRUE(input.IsPointerPressed());
  // Finger positions are fractions of the window: 0.5 * 90 = 45 and 0.25 * 160 = 40. Had the
  // second finger been followed, x would be 81.
  EXPECT_EQ(input.PointerPosition(), (Vec2{45, 40}));
  EXPECT_TRUE(input.IsBackReleased());
  input.EndFrame();

  e = {};
  e.window.type = SDL_WINDOWEVENT;
  // The event has to carry this window's own id. The cast to a reference throws if the backend is
  // of another type.
  e.window.windowID = dynamic_cast<WindowBackend&>(*backend).WindowId();
  e.window.event = SDL_WINDOWEVENT_SIZE_CHANGED;
  e.window.data1 = 120;
  e.window.data2 = 200;
  push(e);
  e = {};
  e.type = SDL_QUIT;
  push(e);
  // False reports the quit request. The resize queued before it is still handled in the same call,
  // as the new screen size shows.
  EXPECT_FALSE(backend->PollEvents(input, screen));
  EXPECT_EQ(screen.width, 120);
  EXPECT_EQ(screen.height, 200);
}

// The game sizes its window to its screen (a page's canvas after a turn): the window's own size
// events then are no news and the safe area stays; a size its user gives it is a new screen,
// all of it safe.
TEST(VideoBackend, AWindowSizedByTheGameKeepsItsSafeAreaAndOneSizedByItsUserIsANewScreen) {
  UseDummyVideoWithoutDisplay();
  AppOptions options;
  options.screen = {90, 160, {0, 0, 90, 160}};
  Application app(options);
  std::string error;
  auto backend = CreateVideoBackend(VideoBackendKind::Window, app.screen(), error);
  ASSERT_NE(backend, nullptr) << error;
  const auto id = dynamic_cast<WindowBackend&>(*backend).WindowId();
  Renderer renderer(app, std::move(backend));
  const Screen notch{120, 200, {0, 10, 120, 180}};
  app.ChangeScreen(notch);
  renderer.Render();
  ASSERT_TRUE(renderer.PollEvents());
  EXPECT_EQ(renderer.backend().Width(), 120);
  EXPECT_EQ(app.screen(), notch);

  SDL_Event e{};
  e.window.type = SDL_WINDOWEVENT;
  e.window.windowID = id;
  e.window.event = SDL_WINDOWEVENT_SIZE_CHANGED;
  e.window.data1 = 130;
  e.window.data2 = 210;
  ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
  ASSERT_TRUE(renderer.PollEvents());
  EXPECT_EQ(app.screen(), (Screen{130, 210, {0, 0, 130, 210}}));
}

}  // namespace
}  // namespace engine
