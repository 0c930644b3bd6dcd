// One running game: the scene objects, the frame loop and the engine systems (time, randomness,
// input, physics, tweens, save store, audio, mobile services). The frame loop runs, in order:
// pending Starts, physics steps (each FixedUpdate, simulate, contacts), Update, the services'
// pending events, timed routines, tweens, end-of-frame destruction and scene loading. Creating an
// Application resets all class-level state (see ClassLevel).
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/Clock.h"
#include "engine/GameObject.h"
#include "engine/LocalClock.h"
#include "engine/Platform.h"
#include "engine/Random.h"
#include "engine/Routine.h"
#include "engine/SaveStore.h"
#include "engine/Screen.h"
#include "engine/Template.h"
#include "engine/Time.h"
#include "engine/input/Input.h"

namespace engine {

class AudioDevice;
class PhysicsWorld;
class Services;
class TweenManager;

struct AppOptions {
  Screen screen{};
  std::uint64_t seed = 1;
  // Virtual clock (headless runs, tests) or the system clock (the window).
  bool virtualClock = true;
  // Device language ("" asks the system) and platform kind.
  std::string language;
  PlatformKind platform = PlatformKind::Other;
  // The device's wall time at the start (LocalClock); none takes the system's.
  std::optional<LocalClock::TimePoint> localTime;
};

class Application {
 public:
  using SceneBuilder = std::function<void(Application&)>;

  explicit Application(AppOptions options = {});
  ~Application();
  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;

  // Objects. New root objects are born at once; Spawn runs `build` first.
  GameObject& CreateObject(std::string name);
  GameObject& Spawn(std::string name, const std::function<void(GameObject&)>& build);
  // Copies a template, optionally under a parent. Without a placement the template's own local
  // position and rotation stay (relative to the parent); with one they are world values.
  GameObject& Instantiate(const Template& tmpl, GameObject* parent = nullptr);
  GameObject& Instantiate(const Template& tmpl, Vec3 position, Vec3 euler,
                          GameObject* parent = nullptr);
  template <class T>
  T& Instantiate(const TemplateOf<T>& tmpl, Vec3 position, Vec3 euler,
                 GameObject* parent = nullptr);
  template <class T>
  T& Instantiate(const TemplateOf<T>& tmpl, GameObject* parent = nullptr);
  // Destroyed at the end of the frame; DestroyImmediate at once.
  void Destroy(GameObject& object);
  void DestroyImmediate(GameObject& object);
  // Keeps a root object when the scene is reloaded.
  void KeepAcrossLoads(GameObject& object);

  // Lookups, depth first in creation order. None of them finds an object marked for destruction
  // (or a component on one): it is gone for the rest of the game from the moment Destroy is asked.
  GameObject* FindObject(const std::string& name) const;
  GameObject* FindWithTag(const std::string& tag) const;
  template <class T>
  T* FindComponent() const;
  template <class T>
  std::vector<T*> FindComponents() const;
  const std::vector<std::unique_ptr<GameObject>>& roots() const { return roots_; }
  // Called by every change to which objects and components are live (made, moved, marked for
  // destruction, taken out): the lookups by type are kept between such changes.
  void HierarchyChanged() { ++hierarchyVersion_; }
  std::uint64_t HierarchyVersion() const { return hierarchyVersion_; }

  // Scenes: builders registered by name; LoadScene replaces the scene at the end of the frame,
  // keeping the objects marked to survive.
  void RegisterScene(std::string name, SceneBuilder build);
  void LoadScene(const std::string& name);
  void LoadSceneNow(const std::string& name);
  const std::string& ActiveSceneName() const { return activeScene_; }

  // The frame loop.
  void RunFrame();
  // Virtual clock only: advances one frame length (1 / target frame rate) and runs a frame.
  void StepFrame();
  void StepFrames(int count);
  // Whole frames, rounded up.
  void StepSeconds(double seconds);
  // Counts the clock's time since the last frame as none: the next frame steps only the time
  // from here on. A game that was stopped (a hidden page) goes on where it was, without the
  // catch-up steps the gap would otherwise bring.
  void ResumeClock();
  void SetTargetFrameRate(int fps);
  int TargetFrameRate() const { return targetFrameRate_; }
  double FrameLength() const { return 1.0 / targetFrameRate_; }
  void Quit() { quitRequested_ = true; }
  bool IsQuitRequested() const { return quitRequested_; }

  Time& time() { return time_; }
  const Time& time() const { return time_; }
  Random& random() { return random_; }
  Input& input() { return input_; }
  const Screen& screen() const { return options_.screen; }
  // The device's screen is now `screen` (a rotation, a resized window or page): every component
  // created so far is told (OnScreenChanged), objects depth first in creation order as the
  // lookups go, so what fits the view (the camera, built first) is done before what reads it.
  // The same screen again does nothing.
  void ChangeScreen(const Screen& screen);
  PhysicsWorld& physics() { return *physics_; }
  TweenManager& tweens() { return *tweens_; }
  Clock& clock() { return *clock_; }
  // The device's wall clock (dates), distinct from the frame clock.
  LocalClock& localClock() { return *localClock_; }
  SaveStore& saveStore() { return *saveStore_; }
  // Where sound goes: silent by default; the window replaces it with a real device.
  AudioDevice& audio() { return *audio_; }
  void SetAudio(std::unique_ptr<AudioDevice> device);
  const Platform& platform() const { return platform_; }
  // Replaces the save store (by default an in-memory one).
  void SetSaveStore(std::unique_ptr<SaveStore> store) { saveStore_ = std::move(store); }
  VirtualClock* virtualClock() { return virtualClock_; }
  // Mobile services: the scripted ones by default; the window game sets the desktop ones.
  Services& services() { return *services_; }
  void SetServices(std::unique_ptr<Services> services);

  // Engine internals.
  RoutineId StartRoutine(Component& owner, Routine routine);
  void StopRoutines(Component& owner);
  void StopRoutine(RoutineId id);
  bool IsRoutineRunning(RoutineId id) const;
  void QueueStart(Component& c);
  void RegisterComponent(Component& c);
  void UnregisterComponent(Component& c);
  // A component whose class leaves Update (FixedUpdate) as it is gets no more of those calls.
  void DropFromUpdates(Component& c);
  void DropFromFixedUpdates(Component& c);
  std::unique_ptr<GameObject> TakeRoot(GameObject& root);
  void AdoptRoot(std::unique_ptr<GameObject> root);

 private:
  struct RunningRoutine {
    Ref<Component> owner;
    Routine routine;
    long wakeFrame = 0;
    double wakeTime = 0;
    double wakeRealtime = 0;
    bool cancelled = false;
    RoutineId id = 0;
  };

  struct Placement {
    Vec3 position;
    Vec3 euler;
  };

  GameObject& NewRoot(std::string name);
  GameObject& CopyTemplate(const Template& tmpl, GameObject* parent, const Placement* placement);
  void Arm(RunningRoutine& r);
  bool IsDue(const RunningRoutine& r) const;
  void RunStarts();
  void RunFixedSteps();
  void RunUpdates();
  void RunRoutines();
  void FlushDestroys();
  void FlushSceneLoad();
  void DestroyNow(GameObject& object);
  void BirthWhenBuilt(GameObject& object);
  void CompactComponents();
  // Calls `visit` on every object not marked for destruction, depth first in creation order,
  // until it returns true; returns that object, or null.
  template <class Visit>
  GameObject* FirstLiveObject(Visit&& visit) const;

  AppOptions options_;
  std::unique_ptr<Clock> clock_;
  std::unique_ptr<LocalClock> localClock_;
  VirtualClock* virtualClock_ = nullptr;
  double lastClockReading_ = 0;
  Time time_;
  Random random_;
  Input input_;
  Platform platform_;
  std::unique_ptr<SaveStore> saveStore_ = std::make_unique<MemorySaveStore>();
  std::unique_ptr<AudioDevice> audio_;
  std::unique_ptr<Services> services_;
  std::unique_ptr<PhysicsWorld> physics_;
  std::unique_ptr<TweenManager> tweens_;

  // The components one frame call goes to, in birth order: the order of the calls. A component
  // taken out (destroyed, or its class has nothing to do at that call) leaves a null until the
  // list is compacted, so the frame loops read plain pointers; `slot` is where each one's index
  // is kept.
  struct CallList {
    std::vector<Component*> items;
    size_t Component::*slot;
    bool holes = false;
    void Add(Component& c);
    void Remove(Component& c);
    void Compact();
  };

  std::vector<std::unique_ptr<GameObject>> roots_;
  CallList updates_{{}, &Component::updateSlot_};
  CallList fixedUpdates_{{}, &Component::fixedUpdateSlot_};
  std::vector<Ref<Component>> pendingStarts_;
  std::vector<Ref<GameObject>> pendingDestroys_;
  std::vector<Ref<GameObject>> unborn_;  // roots waiting for the outermost build to end
  int buildDepth_ = 0;
  // FindComponents' answers by type, each as of the hierarchy version it was found at.
  struct FoundOfType {
    std::uint64_t version = 0;
    std::vector<void*> found;  // each a T* of its type
  };
  mutable std::unordered_map<std::type_index, FoundOfType> foundByType_;
  // The live components of type T, found again when the hierarchy has changed since.
  template <class T>
  const std::vector<void*>& FoundOfTypeNow() const;
  std::uint64_t hierarchyVersion_ = 1;
  bool tickingRoutines_ = false;
  RoutineId nextRoutineId_ = 1;
  std::vector<RunningRoutine> incomingRoutines_;
  std::vector<RunningRoutine> routines_;
  std::map<std::string, SceneBuilder> scenes_;
  std::string activeScene_;
  std::string pendingScene_;
  int targetFrameRate_ = 60;
  bool quitRequested_ = false;
};

template <class T>
T& Application::Instantiate(const TemplateOf<T>& tmpl, Vec3 position, Vec3 euler,
                            GameObject* parent) {
  GameObject& root = Instantiate(static_cast<const Template&>(tmpl), position, euler, parent);
  return *root.GetComponent<T>();
}

template <class T>
T& Application::Instantiate(const TemplateOf<T>& tmpl, GameObject* parent) {
  GameObject& root = Instantiate(static_cast<const Template&>(tmpl), parent);
  return *root.GetComponent<T>();
}

template <class Visit>
GameObject* Application::FirstLiveObject(Visit&& visit) const {
  std::vector<GameObject*> stack;
  for (auto it = roots_.rbegin(); it != roots_.rend(); ++it) stack.push_back(it->get());
  while (!stack.empty()) {
    GameObject* o = stack.back();
    stack.pop_back();
    // Destroy marks the whole subtree, so nothing under a marked object is live either.
    if (o->IsDestroyRequested()) continue;
    if (visit(*o)) return o;
    for (auto it = o->children().rbegin(); it != o->children().rend(); ++it)
      stack.push_back(it->get());
  }
  return nullptr;
}

template <class T>
const std::vector<void*>& Application::FoundOfTypeNow() const {
  FoundOfType& kept = foundByType_[std::type_index(typeid(T))];
  if (kept.version != hierarchyVersion_) {
    kept.found.clear();
    FirstLiveObject([&](const GameObject& o) {
      for (const auto& c : o.components()) {
        if (auto* t = dynamic_cast<T*>(c.get())) kept.found.push_back(t);
      }
      return false;
    });
    kept.version = hierarchyVersion_;
  }
  return kept.found;
}

template <class T>
T* Application::FindComponent() const {
  const std::vector<void*>& found = FoundOfTypeNow<T>();
  return found.empty() ? nullptr : static_cast<T*>(found.front());
}

template <class T>
std::vector<T*> Application::FindComponents() const {
  const std::vector<void*>& found = FoundOfTypeNow<T>();
  std::vector<T*> out;
  out.reserve(found.size());
  for (void* t : found) out.push_back(static_cast<T*>(t));
  return out;
}

}  // namespace engine
