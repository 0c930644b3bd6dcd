// What the player sees move: in the real game, drawn frame after drawn frame, a sliding block and
// the character's jump move in every frame and by even steps, at 60 Hz and at a 144 Hz display.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

#include "app/GameSession.h"
#include "core/GameManager.h"
#include "engine/Application.h"
#include "engine/render/NullBackend.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TextRecordingBackend.h"
#include "play/BlockManager.h"
#include "play/BlockMovement.h"
#include "play/BlockProperties.h"
#include "play/CharaCtr.h"

namespace game {
namespace {

class SmoothMotion : public testing::TestWithParam<int> {
 protected:
  SmoothMotion() : session_(Options()) {
    auto recording = std::make_unique<engine::TextRecordingBackend>(
        std::make_unique<engine::NullBackend>(app().screen()));
    backend_ = recording.get();
    renderer_ = std::make_unique<engine::Renderer>(app(), std::move(recording));
    app().StepSeconds(1);
    GameManager::Instance()->StartGame();
    app().SetTargetFrameRate(GetParam());
  }

  static SessionOptions Options() {
    SessionOptions options;
    options.seed = 3;
    options.language = "en";
    return options;
  }

  engine::Application& app() { return session_.app(); }

  // Gives `renderer` a picture of its own, so its box can be told apart in the drawn frame.
  const engine::Sprite* MarkPicture(engine::SpriteRenderer& renderer) {
    renderer.sprite = std::make_shared<engine::Sprite>(*renderer.sprite);
    return renderer.sprite.get();
  }

  // Steps and draws one frame; the centre of `picture`'s drawn box on screen, if it was drawn.
  std::optional<engine::Vec2> DrawFrame(const engine::Sprite* picture) {
    app().StepFrame();
    renderer_->Render();
    for (const engine::DrawnBox& box : backend_->boxes()) {
      if (box.sprite == picture)
        return engine::Vec2{box.box.x + box.box.width / 2, box.box.y + box.box.height / 2};
    }
    return std::nullopt;
  }

  // Every step at least half and at most 1.5 times the median step.
  static void ExpectEvenSteps(const std::vector<float>& values, const char* what) {
    std::vector<float> steps;
    for (size_t i = 1; i < values.size(); ++i) steps.push_back(std::abs(values[i] - values[i - 1]));
    std::vector<float> sorted = steps;
    std::sort(sorted.begin(), sorted.end());
    const float median = sorted[sorted.size() / 2];
    ASSERT_GT(median, 0) << what;
    for (size_t i = 0; i < steps.size(); ++i) {
      EXPECT_GT(steps[i], 0.5f * median) << what << " at " << GetParam() << " Hz, frame " << i;
      EXPECT_LE(steps[i], 1.5f * median) << what << " at " << GetParam() << " Hz, frame " << i;
    }
  }

  GameSession session_;
  engine::TextRecordingBackend* backend_ = nullptr;
  std::unique_ptr<engine::Renderer> renderer_;
};

// 120 frames of one block's slide on screen (slowed so it lasts them all at 60 Hz).
TEST_P(SmoothMotion, ASlidingBlockMovesEvenlyInEveryFrame) {
  BlockManager& blocks = *BlockManager::Instance();
  for (int i = 0; i < 60 * 10 && !blocks.activeBlockMovement; ++i) app().StepFrame();
  ASSERT_TRUE(blocks.activeBlockMovement) << "no block came";
  BlockMovement& mover = *blocks.activeBlockMovement;
  mover.speed = 1.2f;
  const engine::Sprite* picture =
      MarkPicture(*mover.gameObject().GetComponent<engine::SpriteRenderer>());
  std::vector<float> xs;
  for (int i = 0; i < 60 * 5 && xs.size() < 120; ++i) {
    const std::optional<engine::Vec2> drawn = DrawFrame(picture);
    ASSERT_TRUE(mover.ShouldMove()) << "stopped after " << xs.size() << " frames";
    ASSERT_TRUE(drawn || xs.empty()) << "gone from the screen after " << xs.size() << " frames";
    if (drawn) xs.push_back(drawn->x);
  }
  ASSERT_EQ(xs.size(), 120u);
  ExpectEvenSteps(xs, "block");
}

// The character's rise after a jump: drawn higher in every frame until it slows near the top.
TEST_P(SmoothMotion, TheCharactersJumpMovesInEveryFrame) {
  app().StepSeconds(1);  // past the drop onto the first block
  CharaCtr& chara = *app().FindComponent<CharaCtr>();
  const engine::Sprite* picture =
      MarkPicture(*chara.gameObject().GetComponentInChildren<engine::SpriteRenderer>());
  chara.JumpStart();
  app().StepSeconds(0.03);  // the impulse's step
  std::vector<float> ys;
  // The first fifth of a second of the rise, while it is still fast.
  for (int i = 0; i < GetParam() / 5; ++i) {
    const std::optional<engine::Vec2> drawn = DrawFrame(picture);
    ASSERT_TRUE(drawn) << "frame " << i;
    ys.push_back(drawn->y);
  }
  for (size_t i = 1; i < ys.size(); ++i) EXPECT_LT(ys[i], ys[i - 1]) << "frame " << i;
}

INSTANTIATE_TEST_SUITE_P(DisplayRates, SmoothMotion, testing::Values(60, 144));

}  // namespace
}  // namespace game
