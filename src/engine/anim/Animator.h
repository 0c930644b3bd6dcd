// Plays an AnimatorController on its object: runs the current state's clip with the scaled frame
// time, writes the tracked transform values every frame, takes transitions when their parameters
// and exit times allow, and raises the clip's events as playback passes them.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/Ref.h"
#include "engine/anim/AnimatorController.h"

namespace engine {

class GameObject;

class Animator : public Component {
 public:
  // Set up before the first frame; may be replaced later (the current state is kept when the
  // new controller has a state of that name, otherwise play returns to the default state).
  AnimatorController controller;
  // Multiplies every state's speed; negative is taken as 0.
  float speed = 1;
  // Without it, deactivation returns the animator to the default state (parameters are kept).
  bool keepStateOnDisable = false;
  // Raised with the event's name each time playback passes a clip event.
  Event<const std::string&> onClipEvent;

  // Calls `handler` for every clip event while `owner` lives (a receiver on another object may be
  // destroyed first). The id unsubscribes through onClipEvent.
  SubscriptionId AddEventHandler(Component& owner, std::function<void(const std::string&)> handler);

  // Parameters. Setting one that was never declared creates it; an unknown bool reads false.
  void SetBool(const std::string& name, bool value);
  bool GetBool(const std::string& name) const;
  // A trigger stays set until a transition uses it or it is reset.
  void SetTrigger(const std::string& name);
  void ResetTrigger(const std::string& name);
  bool IsTriggerSet(const std::string& name) const;

  // Jumps to a state at once, from its start, and shows its first pose. An unknown name is
  // reported and ignored.
  void Play(const std::string& stateName);
  // Before the first frame this is the default state.
  const std::string& CurrentStateName() const;
  // Progress of the current clip: 0 at its start, 1 at its end; a looping clip counts on past 1
  // (1.5 is halfway through the second pass), a non-looping one holds at 1.
  float NormalizedTime() const;

 protected:
  void Update() override;
  void OnDisable() override;

 private:
  // Starts `name` from its beginning; false (reported once) when there is no such state.
  bool Enter(const std::string& name);
  // The current state, entering the default one when there is none (or it has gone).
  const AnimatorState* EnsureState();
  void RaiseEvents(double from, double to, bool includeFrom);
  bool TryTransitions();
  bool Holds(const AnimatorTransition& t) const;
  void Bind();
  GameObject* Resolve(const std::string& path) const;
  void Apply();
  void WarnOnce(const std::string& message);

  std::string state_;     // "" until a state is entered
  double played_ = 0;     // seconds into the current state, speeds applied
  bool atStart_ = true;   // events at the clip's very start are still due
  unsigned entries_ = 0;  // counts state entries, so event handlers that switch state are seen
  std::shared_ptr<const AnimationClip> clip_;  // the current state's, held while it plays
  std::vector<Ref<GameObject>> targets_;       // one per track of clip_; null when missing or gone
  std::map<std::string, bool> bools_;
  std::set<std::string> triggers_;
  std::set<std::string> warned_;
};

}  // namespace engine
