// Frame time of one application. Game time is scaled by timeScale; real time is not. Inside a
// physics step deltaTime reads as the fixed step, as physics code expects.
#pragma once

namespace engine {

class Time {
 public:
  static constexpr float kFixedDeltaTime = 0.02f;

  float deltaTime() const { return inFixedStep_ ? kFixedDeltaTime : deltaTime_; }
  float unscaledDeltaTime() const { return unscaledDeltaTime_; }
  float fixedDeltaTime() const { return kFixedDeltaTime; }
  // Game seconds since the application started (scaled).
  double time() const { return time_; }
  // Real seconds since the application started.
  double realtimeSinceStartup() const { return realtime_; }
  float timeScale() const { return timeScale_; }
  void SetTimeScale(float scale) { timeScale_ = scale < 0 ? 0 : scale; }
  long frameCount() const { return frameCount_; }
  bool inFixedStep() const { return inFixedStep_; }
  // How far the frame's time has run past the last physics step, as a share of one step (0 to
  // 1): where drawing puts interpolated bodies between their last two steps.
  float fixedStepFraction() const;

 private:
  friend class Application;

  float deltaTime_ = 0;
  float unscaledDeltaTime_ = 0;
  double time_ = 0;
  double realtime_ = 0;
  float timeScale_ = 1;
  long frameCount_ = 0;
  bool inFixedStep_ = false;
  double fixedAccumulator_ = 0;
};

inline float Time::fixedStepFraction() const {
  const double f = fixedAccumulator_ / kFixedDeltaTime;
  return f <= 0 ? 0.0f : f >= 1 ? 1.0f : static_cast<float>(f);
}

}  // namespace engine
