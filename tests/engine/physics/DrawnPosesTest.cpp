// Interpolated bodies: drawn between their last two physics steps, so a body moving at a steady
// speed moves by the same amount in every frame at any frame rate, while the simulation and the
// transforms game code reads stay exactly as without drawing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <vector>

#include "engine/Application.h"
#include "engine/GameObject.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/DrawnPoses.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/render/Camera.h"
#include "engine/render/NullBackend.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TextRecordingBackend.h"

namespace engine {
namespace {

// Slides its body along x by MovePosition in every step, as a block's mover does.
class Slider : public Component {
 public:
  float speed = 1;

 protected:
  void FixedUpdate() override {
    Rigidbody2D* rb = gameObject().GetComponent<Rigidbody2D>();
    rb->MovePosition(rb->position() + Vec2{speed * app().time().fixedDeltaTime(), 0});
  }
};

SpritePtr NamedSprite(const char* name) {
  auto sprite = std::make_shared<Sprite>();
  sprite->name = name;
  sprite->pixelWidth = 100;
  sprite->pixelHeight = 100;
  return sprite;
}

// A sliding kinematic body with a picture riding on it (as a coin rides on a block), and a
// falling dynamic one, both interpolated unless told otherwise; drawn through a camera.
class Scene {
 public:
  explicit Scene(int frameRate,
                 RigidbodyInterpolation2D mode = RigidbodyInterpolation2D::Interpolate) {
    app.SetTargetFrameRate(frameRate);
    GameObject& cam = app.CreateObject("Main Camera");
    cam.SetTag("MainCamera");
    cam.transform().SetPosition({0, 0, -10});
    cam.AddComponent<Camera>();
    Rigidbody2DDef slide;
    slide.bodyType = BodyType::Kinematic;
    slide.interpolation = mode;
    slider = &app.Spawn("slider", [&](GameObject& o) {
      o.transform().SetPosition({-2, 0, 0});
      o.AddComponent<Rigidbody2D>(slide);
      o.AddComponent<Slider>();
      o.AddComponent<SpriteRenderer>().sprite = sliderPicture;
      o.CreateChild("rider").AddComponent<SpriteRenderer>().sprite = riderPicture;
    });
    Rigidbody2DDef fall;
    fall.interpolation = mode;
    faller = &app.Spawn("faller", [&](GameObject& o) {
      o.transform().SetPosition({2, 3, 0});
      o.AddComponent<Rigidbody2D>(fall);
      o.AddComponent<BoxCollider2D>();
      o.AddComponent<SpriteRenderer>().sprite = fallerPicture;
    });
    auto recording =
        std::make_unique<TextRecordingBackend>(std::make_unique<NullBackend>(app.screen()));
    backend = recording.get();
    renderer.emplace(app, std::move(recording));
  }

  // The drawn box of `picture` in the last frame.
  Rect Drawn(const SpritePtr& picture) const {
    for (const DrawnBox& box : backend->boxes()) {
      if (box.sprite == picture.get()) return box.box;
    }
    ADD_FAILURE() << picture->name << " was not drawn";
    return {};
  }

  Application app;
  SpritePtr sliderPicture = NamedSprite("slider");
  SpritePtr riderPicture = NamedSprite("rider");
  SpritePtr fallerPicture = NamedSprite("faller");
  GameObject* slider = nullptr;
  GameObject* faller = nullptr;
  TextRecordingBackend* backend = nullptr;
  std::optional<Renderer> renderer;
};

// The drawn x of `picture` over `frames` frames, each stepped and drawn.
std::vector<float> DrawnXs(Scene& scene, const SpritePtr& picture, int frames) {
  std::vector<float> xs;
  for (int i = 0; i < frames; ++i) {
    scene.app.StepFrame();
    scene.renderer->Render();
    xs.push_back(scene.Drawn(picture).x);
  }
  return xs;
}

std::vector<float> Steps(const std::vector<float>& values) {
  std::vector<float> steps;
  for (size_t i = 1; i < values.size(); ++i) steps.push_back(values[i] - values[i - 1]);
  return steps;
}

float Median(std::vector<float> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

class DrawnPosesAtRate : public testing::TestWithParam<int> {};

// Two seconds of sliding: no frame stands still and none jumps ahead, for the body and for what
// rides on it. Without interpolation at 60 Hz every sixth frame repeats the last one.
TEST_P(DrawnPosesAtRate, ASlidingBodyMovesEvenlyInEveryFrame) {
  const int rate = GetParam();
  for (const char* which : {"slider", "rider"}) {
    Scene scene(rate);
    scene.app.StepSeconds(0.05);  // past the first steps
    const SpritePtr& picture =
        std::string(which) == "slider" ? scene.sliderPicture : scene.riderPicture;
    const std::vector<float> steps = Steps(DrawnXs(scene, picture, 2 * rate));
    const float median = Median(steps);
    ASSERT_GT(median, 0) << which;
    for (size_t i = 0; i < steps.size(); ++i) {
      EXPECT_GT(steps[i], 0.5f * median) << which << " at " << rate << " Hz, frame " << i;
      EXPECT_LE(steps[i], 1.5f * median) << which << " at " << rate << " Hz, frame " << i;
    }
  }
}

// A falling body is drawn lower in every frame.
TEST_P(DrawnPosesAtRate, AFallingBodyIsDrawnLowerInEveryFrame) {
  Scene scene(GetParam());
  scene.app.StepSeconds(0.05);
  std::vector<float> ys;
  for (int i = 0; i < GetParam(); ++i) {
    scene.app.StepFrame();
    scene.renderer->Render();
    ys.push_back(scene.Drawn(scene.fallerPicture).y);
  }
  // Screen y grows downwards.
  for (size_t i = 1; i < ys.size(); ++i) EXPECT_GT(ys[i], ys[i - 1]) << "frame " << i;
}

INSTANTIATE_TEST_SUITE_P(FrameRates, DrawnPosesAtRate, testing::Values(30, 60, 90, 120, 144));

// Drawing every frame changes nothing the game or the simulation sees: the poses, velocities and
// change stamps after a second are those of a run that never drew.
TEST(DrawnPoses, DrawingLeavesTheSimulationExactlyAsItWas) {
  Scene drawn(60);
  Scene undrawn(60);
  for (int i = 0; i < 60; ++i) {
    drawn.app.StepFrame();
    drawn.renderer->Render();
    undrawn.app.StepFrame();
  }
  for (auto [a, b] : {std::pair{drawn.slider, undrawn.slider}, {drawn.faller, undrawn.faller}}) {
    EXPECT_EQ(a->transform().position(), b->transform().position()) << a->name();
    EXPECT_EQ(a->transform().ChangeStamp(), b->transform().ChangeStamp()) << a->name();
    EXPECT_EQ(a->GetComponent<Rigidbody2D>()->velocity(),
              b->GetComponent<Rigidbody2D>()->velocity());
    EXPECT_EQ(a->GetComponent<Rigidbody2D>()->position(),
              b->GetComponent<Rigidbody2D>()->position());
  }
}

// A body placed elsewhere between steps is drawn at its new place, not on the way there; a body
// without interpolation is drawn where its transform is.
TEST(DrawnPoses, FollowTeleportsAndLeaveOtherBodiesAlone) {
  Scene scene(60);
  scene.app.StepFrames(10);
  scene.slider->transform().SetPosition({3, 1, 0});
  {
    const DrawnPoses shown(scene.app.physics(), 0.5f);
    const Vec3 p = scene.slider->transform().position();
    // Half of one step's motion (1 unit/s for 0.02 s) behind the new place.
    EXPECT_NEAR(p.x, 3 - 0.01f, 1e-5f);
    EXPECT_EQ(p.y, 1);
  }
  EXPECT_EQ(scene.slider->transform().position(), (Vec3{3, 1, 0}));

  Scene plain(60, RigidbodyInterpolation2D::None);
  plain.app.StepFrames(10);
  const Vec3 before = plain.faller->transform().position();
  const DrawnPoses shown(plain.app.physics(), 0.25f);
  EXPECT_EQ(plain.faller->transform().position(), before);
}

}  // namespace
}  // namespace engine
