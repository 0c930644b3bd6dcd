// Owns the application's playing top-level tweens and advances them once a frame, after the
// timed routines. Tweens inside a sequence are played by their sequence instead. Callbacks may
// create, kill and restart tweens (their own included) while the update runs: tweens created
// then start with the next frame, and killed ones are dropped after the update.
#pragma once

#include <cstddef>
#include <vector>

#include "engine/tween/Tween.h"

namespace engine {

class Application;

class TweenManager {
 public:
  explicit TweenManager(Application& app);
  ~TweenManager();
  TweenManager(const TweenManager&) = delete;
  TweenManager& operator=(const TweenManager&) = delete;

  // Advances every tween: scaled ones by `scaledDt`, those that ignore the time scale by
  // `unscaledDt`.
  void Update(float scaledDt, float unscaledDt);
  // Takes a new tween; it plays from the next update (the one of this frame, if this frame's
  // update has not run yet).
  void Add(TweenPtr tween);
  void KillAll();
  // Top-level tweens not yet killed (a completed tween kept by SetAutoKill(false) counts).
  std::size_t ActiveCount() const;

  Application& app() const { return app_; }

 private:
  void DropFinished();

  Application& app_;
  std::vector<TweenPtr> tweens_;
  std::vector<TweenPtr> incoming_;  // added during an update
  bool updating_ = false;
};

}  // namespace engine
