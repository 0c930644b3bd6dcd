// The animator's frame: advance the clip, raise passed events, take at most one transition, then
// write the current pose.
#include "engine/anim/Animator.h"

#include <algorithm>
#include <iostream>
#include <utility>

#include "engine/Application.h"
#include "engine/GameObject.h"

namespace engine {

namespace {

// Exit times compare against float sums of frame times.
constexpr float kExitSlack = 1e-5f;

// Reads the whole vector and replaces one component, so tracks for other axes, and axes without a
// track, keep their values. Each call also raises the transform's change stamp.
void Write(Transform& tf, AnimProperty property, float value) {
  switch (property) {
    case AnimProperty::PositionX:
    case AnimProperty::PositionY: {
      Vec3 p = tf.localPosition();
      (property == AnimProperty::PositionX ? p.x : p.y) = value;
      tf.SetLocalPosition(p);
      break;
    }
    case AnimProperty::EulerZ: {
      Vec3 e = tf.localEulerAngles();
      e.z = value;
      tf.SetLocalEulerAngles(e);
      break;
    }
    case AnimProperty::ScaleX:
    case AnimProperty::ScaleY: {
      Vec3 s = tf.localScale();
      (property == AnimProperty::ScaleX ? s.x : s.y) = value;
      tf.SetLocalScale(s);
      break;
    }
  }
}

}  // namespace

SubscriptionId Animator::AddEventHandler(Component& owner,
                                         std::function<void(const std::string&)> handler) {
  // The owner is checked at each event, not when subscribing. Its end silences the handler but
  // does not remove the subscription.
  return onClipEvent.Subscribe(
      [receiver = Ref<Component>(&owner), handler = std::move(handler)](const std::string& name) {
        if (receiver) handler(name);
      });
}

void Animator::SetBool(const std::string& name, bool value) {
  bools_[name] = value;
}

bool Animator::GetBool(const std::string& name) const {
  auto it = bools_.find(name);
  // A value once set here wins over the controller's default, also after the controller is
  // replaced.
  return it != bools_.end() ? it->second : controller.BoolDefault(name);
}

void Animator::SetTrigger(const std::string& name) {
  triggers_.insert(name);
}
void Animator::ResetTrigger(const std::string& name) {
  triggers_.erase(name);
}
bool Animator::IsTriggerSet(const std::string& name) const {
  return triggers_.count(name) > 0;
}

void Animator::Play(const std::string& stateName) {
  if (!controller.FindState(stateName)) {
    std::cerr << "ANIM: Animator on '" << gameObject().name() << "': no state '" << stateName
              << "' to play\n";
    return;
  }
  Enter(stateName);
  if (IsRunning()) Apply();
}

const std::string& Animator::CurrentStateName() const {
  return state_.empty() ? controller.DefaultStateName() : state_;
}

float Animator::NormalizedTime() const {
  if (state_.empty()) return 0;
  const float length = clip_ ? clip_->length() : 0;
  // A state without a clip, or with one of zero length, counts as finished, so an exit time of up
  // to 1 is met at once.
  if (length <= 0) return 1;
  const double n = played_ / length;
  return static_cast<float>(clip_->IsLooping() ? n : std::min(n, 1.0));
}

void Animator::Update() {
  // Its object goes at the end of this frame, its children with it: nothing left to pose.
  if (gameObject().IsDestroyRequested()) return;
  const AnimatorState* state = EnsureState();
  if (!state) return;
  // Clamping each speed to 0 keeps playback from running backwards. `state` must not be used after
  // RaiseEvents, since a handler may replace the controller it points into.
  const double step = static_cast<double>(app().time().deltaTime()) * std::max(speed, 0.0f) *
                      std::max(state->speed, 0.0f);
  // With no time passing, as at time scale 0, events at the clip's start stay due until playback
  // moves.
  if (step > 0) {
    const double from = played_;
    const bool includeFrom = atStart_;
    // Playback is advanced before the events are raised: a handler that calls Play resets these
    // fields, and setting them afterwards would overwrite the new state's start.
    played_ += step;
    atStart_ = false;
    RaiseEvents(from, played_, includeFrom);
  }
  // A handler may have switched state (Play) or replaced the controller.
  if (EnsureState()) {
    // Transitions come before the pose, so a state entered now shows its first pose in this same
    // frame.
    TryTransitions();
    Apply();
  }
}

void Animator::OnDisable() {
  if (keepStateOnDisable) return;
  state_.clear();
  played_ = 0;
  atStart_ = true;
  // Counts as a change of state, so if a handler disables the animator, RaiseEvents drops the
  // remaining events.
  ++entries_;
  clip_.reset();
  targets_.clear();
}

// An unknown name leaves the current state playing untouched. Entering the current state again
// restarts it.
bool Animator::Enter(const std::string& name) {
  const AnimatorState* state = controller.FindState(name);
  if (!state) {
    WarnOnce("no state '" + name + "'");
    return false;
  }
  state_ = name;
  played_ = 0;
  atStart_ = true;
  // A counter rather than a comparison of names, because re-entering the same state must be
  // noticed too.
  ++entries_;
  clip_ = state->clip;
  Bind();
  return true;
}

const AnimatorState* Animator::EnsureState() {
  const AnimatorState* state = state_.empty() ? nullptr : controller.FindState(state_);
  if (!state) {
    if (controller.states().empty()) return nullptr;
    if (!Enter(controller.DefaultStateName())) return nullptr;
    state = controller.FindState(state_);
  }
  // Happens when a replaced controller has a state of the same name with another clip. The targets
  // are bound anew, while the played time carries on.
  if (state->clip != clip_) {
    clip_ = state->clip;
    Bind();
  }
  return state;
}

void Animator::RaiseEvents(double from, double to, bool includeFrom) {
  if (!clip_) return;
  // Names are copied and the clip held: a handler may replace the controller.
  const std::shared_ptr<const AnimationClip> clip = clip_;
  std::vector<std::string> names;
  for (const ClipEvent* e : clip->EventsBetween(from, to, includeFrom)) names.push_back(e->name);
  const unsigned entry = entries_;
  for (const auto& name : names) {
    onClipEvent.Raise(name);
    if (entries_ != entry) return;  // the rest belong to a state that was left
  }
}

bool Animator::TryTransitions() {
  // Any-state transitions first, then those of the current state, each in the order added.
  for (int pass = 0; pass < 2; ++pass) {
    for (const auto& t : controller.transitions()) {
      const bool anyState = t.from.empty();
      // Pass 0 takes only transitions with an empty `from`, pass 1 only the others.
      if (anyState != (pass == 0)) continue;
      if (!anyState && t.from != state_) continue;
      // Without this, an any-state transition whose bool condition stays true would restart its
      // own target every frame.
      if (anyState && t.to == state_ && !t.canTransitionToSelf) continue;
      if (!Holds(t)) continue;
      // Checked before the triggers are used up, so a transition that leads nowhere does not
      // consume them.
      if (!controller.FindState(t.to)) {
        WarnOnce("transition to unknown state '" + t.to + "' skipped");
        continue;
      }
      // Only the transition taken clears its triggers. One that failed on another condition leaves
      // them set for a later frame.
      for (const auto& c : t.conditions) {
        if (c.kind == Condition::Kind::Trigger) triggers_.erase(c.parameter);
      }
      return Enter(t.to);
    }
  }
  return false;
}

bool Animator::Holds(const AnimatorTransition& t) const {
  // The slack lets 0.999995 meet an exit time of 1. A looping clip counts on past 1, so an exit
  // time once reached stays met in later passes.
  if (t.hasExitTime && NormalizedTime() + kExitSlack < t.exitTime) return false;
  for (const auto& c : t.conditions) {
    const bool ok = c.kind == Condition::Kind::Trigger ? IsTriggerSet(c.parameter)
                                                       : GetBool(c.parameter) == c.value;
    if (!ok) return false;
  }
  return true;
}

void Animator::Bind() {
  targets_.clear();
  if (!clip_) return;
  for (const auto& track : clip_->tracks()) {
    GameObject* target = Resolve(track.path);
    if (!target) WarnOnce("clip '" + clip_->name() + "': no object at path '" + track.path + "'");
    // A missing target is stored as well, because Apply pairs targets with tracks by index.
    targets_.emplace_back(target);
  }
}

// Walks one child name at a time: "Body/Face" looks for Body, then for Face among its children. An
// empty path skips the loop and yields the animator's own object.
GameObject* Animator::Resolve(const std::string& path) const {
  GameObject* at = &gameObject();
  size_t begin = 0;
  while (at && begin < path.size()) {
    const size_t end = std::min(path.find('/', begin), path.size());
    const std::string segment = path.substr(begin, end - begin);
    GameObject* found = nullptr;
    for (const auto& child : at->children()) {
      // A child about to be destroyed is passed over, so a replacement of the same name can be
      // found in the same frame.
      if (child->name() == segment && !child->IsDestroyRequested()) {
        found = child.get();
        break;
      }
    }
    at = found;
    begin = end + 1;
  }
  return at;
}

void Animator::Apply() {
  if (!clip_) return;
  const auto& tracks = clip_->tracks();
  const float time = clip_->TimeAt(played_);
  for (size_t i = 0; i < tracks.size() && i < targets_.size(); ++i) {
    GameObject* target = targets_[i].get();
    if (!target) {
      // Gone or never there: a child of that name made since then takes its place.
      target = Resolve(tracks[i].path);
      // Tried again at each Apply without a message, since Bind has already reported a path that
      // was missing from the start.
      if (!target) continue;
      targets_[i] = target;
    }
    Write(target->transform(), tracks[i].property, tracks[i].Evaluate(time));
  }
}

void Animator::WarnOnce(const std::string& message) {
  // The set is never cleared, so a given message appears once in the animator's life, even if its
  // cause comes back.
  if (!warned_.insert(message).second) return;
  std::cerr << "ANIM: Animator on '" << gameObject().name() << "': " << message << "\n";
}

}  // namespace engine
