// Owns the application's playing top-level tweens and advances them once a frame, after the
// timed routines. Tweens inside a sequence are played by their sequence instead. Callbacks may
// create, kill and restart tweens (their own included) while the update runs: tweens created
// inside a frame start with the next frame, and killed ones are dropped after the update.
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
  // Takes a new tween. One made between frames plays from the next frame; one made inside a
  // frame (by a component's Start or Update, or a callback) from the frame after, so its time
  // starts when it is made, as a timed routine's does.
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
  long lastUpdatedFrame_ = 0;
};

}  // namespace engine
