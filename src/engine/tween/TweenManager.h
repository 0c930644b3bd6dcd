// Placeholder, completed by the tweening module.
#pragma once

namespace engine {

class Application;

class TweenManager {
 public:
  explicit TweenManager(Application& app);
  ~TweenManager();
  // Advances every tween: scaled ones by `scaledDt`, those that ignore the time scale by
  // `unscaledDt`.
  void Update(float scaledDt, float unscaledDt);

 private:
  Application& app_;
};

}  // namespace engine
