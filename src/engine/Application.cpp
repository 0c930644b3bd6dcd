#include "engine/Application.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include "engine/ClassLevel.h"
#include "engine/audio/AudioDevice.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/services/ScriptedServices.h"
#include "engine/tween/TweenManager.h"

namespace engine {
namespace {

// Tolerance for comparing accumulated frame times with a wait's end.
constexpr double kTimeEpsilon = 1e-6;
// More physics steps than this in one frame are dropped, so a long stall cannot snowball.
constexpr int kMaxFixedStepsPerFrame = 8;
// A real frame longer than this counts as this long.
constexpr double kMaxFrameSeconds = 0.1;

}  // namespace

void DestroyObject(GameObject& object) {
  object.app().Destroy(object);
}

Application::Application(AppOptions options)
    : options_(std::move(options)), platform_(options_.language, options_.platform) {
  BeginApplicationGeneration();
  if (options_.virtualClock) {
    auto clock = std::make_unique<VirtualClock>();
    // A second, non-owning pointer to the clock. It lets StepFrame advance the time, and RunFrame
    // reads null here as running on real time.
    virtualClock_ = clock.get();
    clock_ = std::move(clock);
  } else {
    clock_ = std::make_unique<RealClock>();
  }
  // The first frame's length is measured from this reading.
  lastClockReading_ = clock_->Now();
  localClock_ = std::make_unique<LocalClock>(*clock_, options_.localTime);
  random_.Seed(options_.seed);
  std::string noError;
  SetAudio(OpenAudioDevice(/*wantSound=*/false, noError));
  physics_ = std::make_unique<PhysicsWorld>(*this);
  tweens_ = std::make_unique<TweenManager>(*this);
  services_ = std::make_unique<ScriptedServices>();
}

// Null brings back the scripted default, so RunFrame can call services_ without a check.
void Application::SetServices(std::unique_ptr<Services> services) {
  services_ = services ? std::move(services) : std::make_unique<ScriptedServices>();
}

Application::~Application() {
  // Routines go first, so they do not outlive the components they work on. Tweens, physics and
  // audio go after the objects, whose destroy handlers may still reach them.
  routines_.clear();
  incomingRoutines_.clear();
  while (!roots_.empty()) {
    GameObject& last = *roots_.back();
    DestroyNow(last);
  }
  tweens_.reset();
  physics_.reset();
  audio_.reset();
}

GameObject& Application::NewRoot(std::string name) {
  roots_.push_back(std::make_unique<GameObject>(*this, std::move(name)));
  HierarchyChanged();
  return *roots_.back();
}

// While a build is open the object only joins the waiting list. At depth 0 it is born at once, and
// then the list is emptied.
void Application::BirthWhenBuilt(GameObject& object) {
  if (buildDepth_ > 0) {
    unborn_.emplace_back(&object);
    return;
  }
  object.BeBorn();
  // Objects built inside this one's build are born after it, in creation order.
  while (!unborn_.empty()) {
    // BeBorn can run code that spawns more objects and so changes unborn_; walking a batch that
    // was moved out keeps this loop valid.
    auto waiting = std::move(unborn_);
    unborn_.clear();
    for (auto& ref : waiting) {
      GameObject* o = ref.get();
      // Skips an object that is gone or already born, and does not let a child be born ahead of
      // its parent.
      if (o && !o->IsBorn() && (!o->parent() || o->parent()->IsBorn())) o->BeBorn();
    }
  }
}

GameObject& Application::CreateObject(std::string name) {
  return Spawn(std::move(name), {});
}

GameObject& Application::Spawn(std::string name, const std::function<void(GameObject&)>& build) {
  GameObject& root = NewRoot(std::move(name));
  // A depth and not a flag, because build may call Spawn itself: the inner call goes from 2 back
  // to 1, so its object waits for the outer one.
  ++buildDepth_;
  if (build) build(root);
  --buildDepth_;
  BirthWhenBuilt(root);
  return root;
}

GameObject& Application::Instantiate(const Template& tmpl, GameObject* parent) {
  return CopyTemplate(tmpl, parent, nullptr);
}

GameObject& Application::Instantiate(const Template& tmpl, Vec3 position, Vec3 euler,
                                     GameObject* parent) {
  const Placement placement{position, euler};
  return CopyTemplate(tmpl, parent, &placement);
}

GameObject& Application::CopyTemplate(const Template& tmpl, GameObject* parent,
                                      const Placement* placement) {
  GameObject& root = NewRoot(tmpl.Name());
  ++buildDepth_;
  tmpl.BuildInto(root);
  if (parent) root.SetParent(parent, false);
  // The pose is written before birth, so code that runs at birth finds the object in its place.
  if (placement) {
    root.transform().SetPosition(placement->position);
    root.transform().SetEulerAngles(placement->euler);
  }
  --buildDepth_;
  // Under a parent that is not born yet, the copy is left unborn too.
  if (!parent || parent->IsBorn()) BirthWhenBuilt(root);
  return root;
}

// Marks the object and its whole subtree and queues only the top one; FlushDestroys removes it
// later in the frame. A repeated request, or one for a marked descendant, returns at once.
void Application::Destroy(GameObject& object) {
  if (object.IsDestroyRequested()) return;
  std::vector<GameObject*> stack{&object};
  while (!stack.empty()) {
    GameObject* o = stack.back();
    stack.pop_back();
    o->destroyRequested_ = true;
    for (const auto& child : o->children()) stack.push_back(child.get());
  }
  pendingDestroys_.emplace_back(&object);
  HierarchyChanged();
}

void Application::DestroyImmediate(GameObject& object) {
  DestroyNow(object);
}

void Application::DestroyNow(GameObject& object) {
  if (!object.IsAlive()) return;
  object.destroyRequested_ = true;
  HierarchyChanged();
  // Called while the object is still attached, so its handlers can still reach the parent.
  object.NotifyDestroy();
  if (GameObject* parent = object.parent()) {
    parent->DetachChild(&object);
  } else {
    // The returned owner is not kept, so the object is deleted in this statement and must not be
    // touched afterwards.
    TakeRoot(object);
  }
}

// Passes ownership to the caller, or gives null when the object is not a root. AdoptRoot is the
// way back in.
std::unique_ptr<GameObject> Application::TakeRoot(GameObject& root) {
  auto it =
      std::find_if(roots_.begin(), roots_.end(), [&](const auto& r) { return r.get() == &root; });
  if (it == roots_.end()) return nullptr;
  std::unique_ptr<GameObject> out = std::move(*it);
  roots_.erase(it);
  HierarchyChanged();
  return out;
}

void Application::AdoptRoot(std::unique_ptr<GameObject> root) {
  roots_.push_back(std::move(root));
  HierarchyChanged();
}

void Application::KeepAcrossLoads(GameObject& object) {
  // The mark goes on the topmost ancestor, because a scene load looks only at roots. Keeping a
  // child therefore keeps its whole tree.
  GameObject* root = &object;
  while (root->parent()) root = root->parent();
  root->keepAcrossLoads_ = true;
}

GameObject* Application::FindObject(const std::string& name) const {
  return FirstLiveObject([&](const GameObject& o) { return o.name() == name; });
}

GameObject* Application::FindWithTag(const std::string& tag) const {
  return FirstLiveObject([&](const GameObject& o) { return o.CompareTag(tag); });
}

void Application::RegisterScene(std::string name, SceneBuilder build) {
  scenes_[std::move(name)] = std::move(build);
}

// Only notes the name; FlushSceneLoad does the work later. A second call before then replaces the
// first.
void Application::LoadScene(const std::string& name) {
  pendingScene_ = name;
}

void Application::LoadSceneNow(const std::string& name) {
  auto it = scenes_.find(name);
  assert(it != scenes_.end() && "unknown scene");
  if (it == scenes_.end()) return;
  // Collected first, because DestroyNow takes entries out of roots_ and would upset a loop over
  // it.
  std::vector<GameObject*> leaving;
  for (const auto& root : roots_) {
    if (!root->IsKeptAcrossLoads()) leaving.push_back(root.get());
  }
  for (GameObject* o : leaving) DestroyNow(*o);
  activeScene_ = name;
  // The open build makes everything the builder creates wait, so no object is born into a
  // half-built scene.
  ++buildDepth_;
  it->second(*this);
  --buildDepth_;
  // Everything the scene builder made is born now, in creation order.
  auto waiting = std::move(unborn_);
  unborn_.clear();
  for (auto& ref : waiting) {
    if (GameObject* o = ref.get()) BirthWhenBuilt(*o);
  }
}

void Application::ChangeScreen(const Screen& screen) {
  if (screen == options_.screen) return;
  options_.screen = screen;
  // Collected first: a component may make or destroy objects as it answers.
  std::vector<Ref<Component>> told;
  FirstLiveObject([&](const GameObject& o) {
    for (const auto& c : o.components()) {
      if (c->awoken_) told.emplace_back(c.get());
    }
    return false;
  });
  for (const Ref<Component>& ref : told) {
    if (Component* c = ref.get()) c->OnScreenChanged();
  }
}

void Application::SetAudio(std::unique_ptr<AudioDevice> device) {
  audio_ = std::move(device);
  // The play log and clip timing follow game time.
  if (audio_) audio_->SetTimeSource([this] { return time_.time_; });
}

void Application::SetTargetFrameRate(int fps) {
  targetFrameRate_ = fps > 0 ? fps : 60;
}

void Application::StepFrame() {
  assert(virtualClock_ && "StepFrame needs the virtual clock");
  if (virtualClock_) virtualClock_->Advance(FrameLength());
  RunFrame();
}

void Application::StepFrames(int count) {
  for (int i = 0; i < count; ++i) StepFrame();
}

void Application::StepSeconds(double seconds) {
  // The tolerance keeps a rounding error from adding a frame: at 60 frames a second, 0.5 s stays
  // 30 frames even if the product is a hair above 30, while 0.51 s gives 30.6 and so 31.
  StepFrames(static_cast<int>(std::ceil(seconds * targetFrameRate_ - kTimeEpsilon)));
}

void Application::ResumeClock() {
  lastClockReading_ = clock_->Now();
}

void Application::RunFrame() {
  const double now = clock_->Now();
  double real = now - lastClockReading_;
  lastClockReading_ = now;
  time_.realtime_ += real;
  // Only real frames are capped. A stall of 2 s counts as 0.1 s for the deltas and game time,
  // while realtime_ has already gained the full 2 s.
  if (!virtualClock_) real = std::min(real, kMaxFrameSeconds);
  time_.unscaledDeltaTime_ = static_cast<float>(real);
  time_.deltaTime_ = static_cast<float>(real * time_.timeScale_);
  time_.time_ += real * time_.timeScale_;
  ++time_.frameCount_;

  RunStarts();
  RunFixedSteps();
  // Fixed updates and contacts may have queued components; this lets them start before the updates
  // of the same frame.
  RunStarts();
  RunUpdates();
  services_->Update(*this);  // ad endings, sign-ins, answers: delivered on this thread
  RunRoutines();
  tweens_->Update(time_.deltaTime_, time_.unscaledDeltaTime_);
  FlushDestroys();
  FlushSceneLoad();
  input_.EndFrame();
}

void Application::RunStarts() {
  // Repeats until nothing is queued, so a component queued by another's Start is handled in the
  // same pass.
  while (!pendingStarts_.empty()) {
    auto batch = std::move(pendingStarts_);
    pendingStarts_.clear();
    for (auto& ref : batch) {
      Component* c = ref.get();
      if (!c) continue;
      // Cleared even when the component is not running, so that it can be queued again later.
      c->startQueued_ = false;
      if (c->running_ && !c->started_) {
        c->started_ = true;
        c->Start();
      }
    }
  }
}

void Application::RunFixedSteps() {
  const float step = Time::kFixedDeltaTime;
  time_.fixedAccumulator_ += time_.deltaTime_;
  int steps = 0;
  while (time_.fixedAccumulator_ + kTimeEpsilon >= step) {
    time_.fixedAccumulator_ -= step;
    // Past the limit the loop goes on subtracting without simulating: of ten steps' worth of saved
    // time, eight run and two are discarded.
    if (++steps > kMaxFixedStepsPerFrame) continue;
    time_.inFixedStep_ = true;
    const size_t n = fixedUpdates_.items.size();
    for (size_t i = 0; i < n; ++i) {
      Component* c = fixedUpdates_.items[i];
      if (c && c->running_ && c->started_) c->FixedUpdate();
    }
    physics_->Step(step);
    physics_->DeliverContacts();
    time_.inFixedStep_ = false;
  }
  // The tolerance can take the sum slightly below zero; that debt is not carried into the next
  // frame.
  if (time_.fixedAccumulator_ < 0) time_.fixedAccumulator_ = 0;
}

void Application::RunUpdates() {
  // The size is fixed before the walk, so components added meanwhile wait for the next one. Going
  // by index stays valid when the vector grows, and removed components show up as null.
  const size_t n = updates_.items.size();
  for (size_t i = 0; i < n; ++i) {
    Component* c = updates_.items[i];
    if (c && c->running_ && c->started_) c->Update();
  }
}

void Application::CallList::Add(Component& c) {
  // The component remembers its own index in this list, which lets Remove find the entry without a
  // search.
  c.*slot = items.size();
  items.push_back(&c);
}

void Application::CallList::Remove(Component& c) {
  if (c.*slot == Component::kNoSlot) return;
  // A hole instead of an erase, so a walk in progress does not skip the next component.
  items[c.*slot] = nullptr;
  c.*slot = Component::kNoSlot;
  holes = true;
}

void Application::CallList::Compact() {
  if (!holes) return;
  holes = false;
  std::erase(items, nullptr);
  // Entries have moved, so each index is written anew: of A, hole, B, the last goes from slot 2 to
  // 1. This must not happen during a walk.
  for (size_t i = 0; i < items.size(); ++i) items[i]->*slot = i;
}

void Application::RegisterComponent(Component& c) {
  updates_.Add(c);
  fixedUpdates_.Add(c);
}

void Application::UnregisterComponent(Component& c) {
  updates_.Remove(c);
  fixedUpdates_.Remove(c);
}

void Application::DropFromUpdates(Component& c) {
  updates_.Remove(c);
}

void Application::DropFromFixedUpdates(Component& c) {
  fixedUpdates_.Remove(c);
}

void Application::QueueStart(Component& c) {
  pendingStarts_.emplace_back(&c);
}

// Runs the routine to its first wait right here, inside the caller. The result is 0 when nothing
// is left to run, and StopRoutine and IsRoutineRunning accept that value.
RoutineId Application::StartRoutine(Component& owner, Routine routine) {
  if (!owner.gameObject().IsActiveInHierarchy()) return 0;
  // The first Resume may stop the owner's routines while this one is in no list to be marked; the
  // changed counter reveals it.
  const unsigned stops = owner.routineStops_;
  routine.Resume();
  if (routine.IsDone() || owner.routineStops_ != stops) return 0;
  RunningRoutine r{Ref<Component>(&owner), std::move(routine)};
  r.id = nextRoutineId_++;
  Arm(r);
  // Copied before r is moved away. During RunRoutines the new routine goes to the incoming list,
  // since growing routines_ would break the walk.
  const RoutineId id = r.id;
  (tickingRoutines_ ? incomingRoutines_ : routines_).push_back(std::move(r));
  return id;
}

void Application::StopRoutine(RoutineId id) {
  if (id == 0) return;
  for (auto* list : {&routines_, &incomingRoutines_}) {
    for (auto& r : *list) {
      if (r.id == id) r.cancelled = true;
    }
  }
}

bool Application::IsRoutineRunning(RoutineId id) const {
  if (id == 0) return false;
  for (const auto* list : {&routines_, &incomingRoutines_}) {
    for (const auto& r : *list) {
      if (r.id == id) return !r.cancelled && !r.routine.IsDone() && r.owner.get();
    }
  }
  return false;
}

void Application::StopRoutines(Component& owner) {
  // Only marked here: a routine may stop its own component's routines while it runs.
  ++owner.routineStops_;
  for (auto* list : {&routines_, &incomingRoutines_}) {
    for (auto& r : *list) {
      if (r.owner.get() == &owner) r.cancelled = true;
    }
  }
}

void Application::Arm(RunningRoutine& r) {
  const WaitRequest& w = r.routine.Wait();
  // Even a wait of 0 seconds lasts until the next frame, so a routine cannot resume twice in one.
  r.wakeFrame = time_.frameCount_ + 1;
  r.wakeTime = w.kind == WaitKind::GameSeconds ? time_.time_ + w.seconds : 0;
  r.wakeRealtime = w.kind == WaitKind::RealSeconds ? time_.realtime_ + w.seconds : 0;
}

bool Application::IsDue(const RunningRoutine& r) const {
  if (time_.frameCount_ < r.wakeFrame) return false;
  switch (r.routine.Wait().kind) {
    case WaitKind::GameSeconds:
      // A wait of 0.5 s armed at game time 2.0 ends in the first frame that reaches 2.5. Game time
      // follows the time scale and stands still at 0; real time does not.
      return time_.time_ + kTimeEpsilon >= r.wakeTime;
    case WaitKind::RealSeconds:
      return time_.realtime_ + kTimeEpsilon >= r.wakeRealtime;
    default:
      return true;
  }
}

void Application::RunRoutines() {
  tickingRoutines_ = true;
  for (auto& r : routines_) {
    Component* owner = r.owner.get();
    if (r.cancelled || !owner || !owner->gameObject().IsActiveInHierarchy()) {
      // An owner that is gone or inactive ends the routine for good; it does not continue when the
      // object becomes active again.
      r.cancelled = true;
      continue;
    }
    if (!IsDue(r)) continue;
    r.routine.Resume();
    if (!r.routine.IsDone()) Arm(r);
  }
  tickingRoutines_ = false;
  std::erase_if(routines_,
                [](const RunningRoutine& r) { return r.cancelled || r.routine.IsDone(); });
  for (auto& r : incomingRoutines_) routines_.push_back(std::move(r));
  incomingRoutines_.clear();
}

void Application::FlushDestroys() {
  // Destroy handlers may request further destroys, so this repeats until none are left. A null
  // reference means the object has already gone, for example with its parent.
  while (!pendingDestroys_.empty()) {
    auto batch = std::move(pendingDestroys_);
    pendingDestroys_.clear();
    for (auto& ref : batch) {
      if (GameObject* o = ref.get()) DestroyNow(*o);
    }
  }
  CompactComponents();
}

void Application::CompactComponents() {
  updates_.Compact();
  fixedUpdates_.Compact();
}

void Application::FlushSceneLoad() {
  if (pendingScene_.empty()) return;
  const std::string name = std::move(pendingScene_);
  // Emptied before the load, so a LoadScene call made by the new scene's builder is kept for the
  // next frame.
  pendingScene_.clear();
  LoadSceneNow(name);
  CompactComponents();
}

}  // namespace engine
