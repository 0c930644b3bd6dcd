// A test component that writes each lifecycle call to a shared log as "<label>.<Call>", so tests
// can check the order of calls across components and objects.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "engine/Component.h"

namespace engine::fixture {

using Log = std::vector<std::string>;

class Recorder : public Component {
 public:
  Recorder(Log& log, std::string label) : log_(log), label_(std::move(label)) {}

  // Set by a builder; Awake records what it saw.
  int value = 0;
  int valueAtAwake = -1;
  // Physics steps are counted; they go to the log only when asked, as they come at their own rate.
  int fixedSteps = 0;
  bool logFixedSteps = false;

 protected:
  void Awake() override {
    valueAtAwake = value;
    Note("Awake");
  }
  void OnEnable() override { Note("OnEnable"); }
  void Start() override { Note("Start"); }
  void Update() override { Note("Update"); }
  void FixedUpdate() override {
    ++fixedSteps;
    if (logFixedSteps) Note("FixedUpdate");
  }
  void OnDisable() override { Note("OnDisable"); }
  void OnDestroy() override { Note("OnDestroy"); }
  void OnScreenChanged() override { Note("OnScreenChanged"); }

 private:
  void Note(const char* call) { log_.push_back(label_ + "." + call); }

  Log& log_;
  std::string label_;
};

inline long Count(const Log& log, const std::string& entry) {
  return std::count(log.begin(), log.end(), entry);
}

// Position of the first `entry` in the log, or the log's size when absent.
inline long IndexOf(const Log& log, const std::string& entry) {
  return std::find(log.begin(), log.end(), entry) - log.begin();
}

}  // namespace engine::fixture
