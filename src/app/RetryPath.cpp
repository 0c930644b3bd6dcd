#include "app/RetryPath.h"

#include <cmath>
#include <memory>
#include <optional>
#include <sstream>
#include <stdexcept>

#include "app/Bot.h"
#include "app/GameSession.h"
#include "app/ScriptRunner.h"
#include "core/GameManager.h"
#include "engine/Application.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"
#include "engine/ui/UiTree.h"
#include "play/CharaCtr.h"
#include "play/PlayerController.h"

namespace game {
namespace {

// The longest each step of the path may take before the measurement gives up on it.
constexpr double kStepLimitSeconds = 30;
// The character stands once its body rests: slower than this, in world units per second.
constexpr float kRestingSpeed = 0.05f;
// The grid searched for an empty spot of the start screen.
constexpr int kSpotRows = 28;
constexpr int kSpotColumns = 8;

// Which buttons of an operation count: START is the one of the start screen's buttons that a
// key presses too.
enum class Keys { Any, Bound };

// The clickable button bound to `operation` that a tap at its centre would reach, or null.
engine::Button* TappableButton(const engine::Application& app, const std::string& operation,
                               Keys keys) {
  for (engine::Button* b : app.FindComponents<engine::Button>()) {
    if (b->operation != operation || (keys == Keys::Bound && b->keys.empty()) ||
        !b->IsClickable()) {
      continue;
    }
    if (engine::IsReachable(app, *b)) return b;
  }
  return nullptr;
}

// Whether a tap now would land the character on the incoming block: play is live, the
// character stands still on the tower, and the block's edge reaches it while a jump started now
// has the feet above the block.
bool IsDecisionNow(engine::Application& app) {
  if (!PlayerController::isPlay()) return false;
  const PlayerController* player = app.FindComponent<PlayerController>();
  const CharaCtr* chara = player ? player->Chara() : nullptr;
  const engine::Rigidbody2D* rb = chara ? chara->_rb.get() : nullptr;
  if (!rb || !chara->isGround() || !rb->IsSimulated() ||
      std::fabs(rb->velocity().y) > kRestingSpeed) {
    return false;
  }
  const std::optional<BlockApproach> a = ApproachNow(app);
  return a && a->toEdge >= kTakeOffDelay + a->jump.above &&
         a->toEdge <= kTakeOffDelay + a->jump.back;
}

class PathRun {
 public:
  explicit PathRun(const RetryPathOptions& options)
      : runner_(Options(options), out_, err_), screen_(options.screen) {}

  engine::Application& app() { return runner_.session().app(); }
  double Now() { return app().time().realtimeSinceStartup(); }

  // Steps frame by frame until `ready` holds; throws naming `what` when it never does.
  template <typename Ready>
  void StepUntil(const char* what, Ready ready) {
    const double start = Now();
    while (!ready()) {
      if (Now() - start > kStepLimitSeconds) {
        throw std::runtime_error(std::string("retry path: ") + what + " did not come within " +
                                 std::to_string(static_cast<int>(kStepLimitSeconds)) +
                                 " s of game time");
      }
      Run("frames 1");
    }
  }

  // A tap at a point of the screen, given in the session's pixels.
  void TapAt(engine::Vec2 screenPos) {
    const float x = std::round(screenPos.x / screen_.width * ScriptRunner::kRefWidth);
    const float y = std::round(screenPos.y / screen_.height * ScriptRunner::kRefHeight);
    std::ostringstream line;
    line << "tap " << x << " " << y;
    Run(line.str());
  }

  std::vector<std::string> TakeScript() {
    if (framesPending_ > 0) script_.push_back("frames " + std::to_string(framesPending_));
    framesPending_ = 0;
    return std::move(script_);
  }

 private:
  static SessionOptions Options(const RetryPathOptions& options) {
    SessionOptions session;
    session.dataDir = options.dataDir.empty() ? DefaultDataDir() : options.dataDir;
    session.seed = options.seed;
    session.screen = options.screen;
    session.language = "en";
    return session;
  }

  void Run(const std::string& line) {
    std::string error;
    if (!runner_.RunLine(line, error)) {
      throw std::runtime_error("retry path: script line \"" + line + "\": " + error);
    }
    if (line == "frames 1") {
      ++framesPending_;
      return;
    }
    if (framesPending_ > 0) script_.push_back("frames " + std::to_string(framesPending_));
    framesPending_ = 0;
    script_.push_back(line);
  }

  std::ostringstream out_, err_;
  ScriptRunner runner_;
  engine::Screen screen_;
  std::vector<std::string> script_;
  long framesPending_ = 0;
};

// A spot of the start screen that no other button covers, where a press goes to a start
// button without keys, searched on a grid from the screen's middle outwards; none when the
// start screen has no such button.
std::optional<engine::Vec2> EmptySpot(const engine::Application& app, engine::Screen screen) {
  const engine::Button* start = TappableButton(app, "StartGame", Keys::Bound);
  const engine::Rect startRect = start ? engine::PlaceUi(start->gameObject()).rect : engine::Rect{};
  const float width = static_cast<float>(screen.width);
  const float height = static_cast<float>(screen.height);
  for (int row = 0; row < kSpotRows; ++row) {
    const int offset = (row % 2 ? 1 : -1) * ((row + 1) / 2);
    const float y = height / 2 + static_cast<float>(offset) * height / kSpotRows;
    for (int column = 1; column < kSpotColumns; ++column) {
      const engine::Vec2 p{width * static_cast<float>(column) / kSpotColumns, y};
      if (start && startRect.Contains(p)) continue;
      const engine::Button* b = engine::FindButtonAt(app, p);
      if (b && b->operation == "StartGame" && b->keys.empty()) return p;
    }
  }
  return std::nullopt;
}

}  // namespace

RetryPath MeasureRetryPath(const RetryPathOptions& options) {
  PathRun run(options);
  // A first run that ends at its first block: no tap after START.
  run.StepUntil("the first start screen",
                [&] { return TappableButton(run.app(), "StartGame", Keys::Bound) != nullptr; });
  run.TapAt(engine::ButtonCentre(*TappableButton(run.app(), "StartGame", Keys::Bound)));
  run.StepUntil("the first run's death", [&] {
    const GameManager* game = GameManager::Instance();
    return game && game->GetGameState() == GameState::GameOver;
  });
  const double death = run.Now();

  RetryPath path;
  run.StepUntil("RETRY", [&] { return TappableButton(run.app(), "RestartGame", Keys::Any); });
  const double retry = run.Now();
  path.deathToGameOver = retry - death;
  run.TapAt(engine::ButtonCentre(*TappableButton(run.app(), "RestartGame", Keys::Any)));

  std::optional<engine::Vec2> spot;
  run.StepUntil("the start screen after RETRY", [&] {
    if (options.startTap == StartTap::StartButton) {
      if (const engine::Button* b = TappableButton(run.app(), "StartGame", Keys::Bound)) {
        spot = engine::ButtonCentre(*b);
      }
    } else {
      spot = EmptySpot(run.app(), options.screen);
    }
    return spot.has_value();
  });
  const double start = run.Now();
  path.retryToStart = start - retry;
  run.TapAt(*spot);

  run.StepUntil("the new run's first decision", [&] { return IsDecisionNow(run.app()); });
  path.startToDecision = run.Now() - start;
  path.script = run.TakeScript();
  return path;
}

}  // namespace game
