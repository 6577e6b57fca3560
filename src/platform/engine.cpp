/*
 * Runs one scene frame by frame and drives the callbacks of its components. Objects are owned
 * here, and the other lists hold raw pointers or ids to them, so a destroyed object is first
 * marked and detached, and its memory stays until the cleanup at the end of the frame. Callbacks
 * can add, destroy, schedule or stop things while a list is being walked, which is why the loops
 * go by index, work from a copy or look entries up again by id. Attaching a component leads to
 * Awake, then OnEnable, and to Start and Update in later phases of Step.
 */
#include "platform/engine.h"

#include <algorithm>

#include "platform/audio.h"
#include "platform/camera.h"
#include "platform/event_system.h"
#include "platform/log.h"
#include "platform/os.h"
#include "platform/physics2d.h"
#include "platform/prefs.h"
#include "platform/render.h"
#include "platform/tween.h"
#include "platform/ui.h"

namespace numivo {

namespace {
// Not an owner: the constructor and MakeCurrent point it at an engine, and the destructor moves it
// on.
Engine* g_current = nullptr;
// The same kind is given when a handle is registered and when it is resolved. The table deals in
// untyped pointers, so the static_cast in ResolveObject and ResolveComponent depends on the two
// matching.
constexpr std::uint8_t kObjectKind = 1;
constexpr std::uint8_t kComponentKind = 2;
}  // namespace

Engine::Engine(EngineConfig config)
    : config_(config), screenWidth_(config.screenWidth), screenHeight_(config.screenHeight) {
    // An engine made while another is current takes over the role, and its destructor hands the
    // role back to the one remembered here.
    previousCurrent_ = g_current;
    g_current = this;
    events_ = std::make_unique<EventSystem>(*this);
    tweens_ = std::make_unique<TweenManager>(*this);
    physics_ = std::make_unique<PhysicsWorld2D>(*this);
    clock_ = std::make_unique<Clock>();
    random_ = std::make_unique<Random>(config.seed);
    // Ten pixels on a view 1080 wide, scaled with the width so a drag needs the same share of the
    // screen: a width of 540 gives 5. SetScreenSize repeats this sum.
    events_->dragThreshold = 10.0f * static_cast<float>(screenWidth_) / 1080.0f;
    // Room for the delayed calls a scene keeps pending at once, so the first retries of a game
    // in play do not grow the lists mid-frame.
    invokes_.reserve(kReservedInvokes);
    firing_.reserve(kReservedInvokes);
}

Engine::~Engine() {
    // Routines first: their frames may refer to components.
    for (RoutineSlot& slot : routines_)
        if (slot.handle) slot.handle.destroy();
    // With the list emptied, the StopRoutinesOf calls made by MarkDestroyed below find nothing
    // left to free a second time.
    routines_.clear();
    // Walks a copy because OnDisable and OnDestroy run in here, and a callback that creates or
    // destroys a root would change roots_ during the loop.
    for (GameObject* root : std::vector<GameObject*>(roots_)) MarkDestroyed(root);
    // Components are destroyed with their objects; none of them may call back into the engine.
    components_.clear();
    // Frees the objects while the renderer and the audio engine still exist, so a component's
    // destructor that reaches for either still finds it.
    objects_.clear();
    renderer_.reset();
    audio_.reset();
    if (g_current == this) g_current = previousCurrent_;
}

Engine* Engine::Current() { return g_current; }
void Engine::MakeCurrent() { g_current = this; }

// ---- objects ----------------------------------------------------------------------------------

GameObject* Engine::CreateObject(std::string name, GameObject* parent) {
    auto owned = std::unique_ptr<GameObject>(new GameObject(this, std::move(name)));
    GameObject* go = owned.get();
    go->id_ = handles_.Register(go, kObjectKind);
    objects_.push_back(std::move(owned));
    if (parent) {
        // A child starts with its parent's active state. No enable callback is due yet, as the
        // object has no components.
        go->parent_ = parent;
        parent->children_.push_back(go);
        go->activeInHierarchy_ = parent->activeInHierarchy_;
    } else {
        roots_.push_back(go);
    }
    return go;
}

void Engine::AddRoot(GameObject* go) { roots_.push_back(go); }
void Engine::RemoveRoot(GameObject* go) {
    auto it = std::find(roots_.begin(), roots_.end(), go);
    if (it != roots_.end()) roots_.erase(it);
}

// For "GameUI/scoreTxt" the root must be named "GameUI" and its own Find gets "scoreTxt". Roots
// may share a name: when one lacks the rest of the path, the search goes on with the next. Without
// a slash the whole path is the root's name.
GameObject* Engine::Find(std::string_view path) const {
    std::size_t slash = path.find('/');
    std::string_view first = path.substr(0, slash);
    for (GameObject* root : roots_) {
        if (root->destroyed_ || root->name_ != first) continue;
        if (slash == std::string_view::npos) return root;
        if (GameObject* found = root->Find(path.substr(slash + 1))) return found;
    }
    return nullptr;
}

GameObject* Engine::ResolveObject(ObjectId id) const {
    return static_cast<GameObject*>(handles_.Resolve(id, kObjectKind));
}

Component* Engine::ResolveComponent(ObjectId id) const {
    return static_cast<Component*>(handles_.Resolve(id, kComponentKind));
}

// Null and an object already destroyed are ignored. The callbacks run inside this call, while the
// object is still linked to its parent; then it is unlinked, and Cleanup frees the memory later,
// so phases still holding pointers can test destroyed_.
void Engine::Destroy(GameObject* object) {
    if (!object || object->destroyed_) return;
    MarkDestroyed(object);
    if (object->parent_) {
        auto& sib = object->parent_->children_;
        sib.erase(std::find(sib.begin(), sib.end(), object));
        object->parent_ = nullptr;
    } else {
        RemoveRoot(object);
    }
    hasDestroyed_ = true;
}

// Children are finished before their parent. The flag is set ahead of the object's own callbacks,
// so a Destroy of the same object from OnDisable or OnDestroy returns at once.
void Engine::MarkDestroyed(GameObject* go) {
    if (go->destroyed_) return;
    for (GameObject* child : go->children_) MarkDestroyed(child);
    go->destroyed_ = true;
    // Remembered before it is cleared: OnDisable should already see an inactive object, yet it is
    // due just for components that had been told they were enabled.
    bool wasActive = go->activeInHierarchy_;
    go->activeInHierarchy_ = false;
    for (auto& c : go->components_) {
        if (c->destroyed_) continue;
        if (wasActive && c->enableNotified_) {
            c->enableNotified_ = false;
            c->OnDisable();
        }
        StopRoutinesOf(c.get());
        // An empty name matches each delayed call of this component.
        CancelInvoke(c.get(), {});
        // A component that was never awoken, for example one destroyed inside an open build, gets
        // no OnDestroy. For the others the id is released after the callback, so it still resolves
        // during OnDestroy.
        if (c->awoken_) c->OnDestroy();
        c->destroyed_ = true;
        handles_.Release(c->id_);
    }
    handles_.Release(go->id_);
}

void Engine::Cleanup() {
    if (!hasDestroyed_) return;
    // Trigger partners of destroyed colliders hear their exit while those still exist.
    physics_->SendExitsOfDestroyed();
    // Cleared after the exit callbacks: an object destroyed by one of them carries its mark
    // already and is swept in this same pass.
    hasDestroyed_ = false;
    auto dead = [](Component* c) { return c->destroyed_; };
    // The raw pointer lists must be filtered before objects_, because the test reads destroyed_
    // from the component and erasing the objects frees that memory.
    components_.erase(std::remove_if(components_.begin(), components_.end(), dead), components_.end());
    pendingStart_.erase(std::remove_if(pendingStart_.begin(), pendingStart_.end(), dead), pendingStart_.end());
    pendingAwake_.erase(std::remove_if(pendingAwake_.begin(), pendingAwake_.end(), dead), pendingAwake_.end());
    objects_.erase(std::remove_if(objects_.begin(), objects_.end(),
                                  [](const std::unique_ptr<GameObject>& o) { return o->destroyed_; }),
                   objects_.end());
}

// ---- components -------------------------------------------------------------------------------

void Engine::OnComponentAttached(Component* c) {
    // The id comes first because Awake may schedule calls or start routines, and these record it.
    c->id_ = handles_.Register(c, kComponentKind);
    components_.push_back(c);
    pendingStart_.push_back(c);
    startDue_ = true;
    if (buildDepth_ > 0)
        pendingAwake_.push_back(c);
    else
        AwakeComponent(c);
}

void Engine::AwakeComponent(Component* c) {
    if (c->awoken_ || c->destroyed_) return;
    // Set before the call, so that reaching this component again from within its own Awake does
    // nothing.
    c->awoken_ = true;
    c->Awake();
    NotifyEnableState(c);
}

void Engine::BeginBuild() { ++buildDepth_; }

void Engine::EndBuild() {
    if (buildDepth_ == 0) {
        ReportProgrammingError("EndBuild without BeginBuild");
        return;
    }
    // Only the outermost EndBuild goes on. The depth is already 0 while the Awakes run, so a
    // component they add outside a new build is awoken at once instead of being queued.
    if (--buildDepth_ > 0) return;
    // Awake may add components (and open builds of its own): take the list as it grows.
    for (std::size_t i = 0; i < pendingAwake_.size(); ++i) AwakeComponent(pendingAwake_[i]);
    // An Awake may open and close its own build. With A, B, C queued and A adding D that way, the
    // inner EndBuild awakes B, C and D and empties the list; the outer loop then finds size 0 and
    // ends.
    pendingAwake_.clear();
}

// Compares the wanted state with the one last reported, so OnEnable and OnDisable alternate and
// repeated calls are harmless. The new state is stored before the callback, which may itself lead
// back here.
void Engine::NotifyEnableState(Component* c) {
    if (!c->awoken_ || c->destroyed_) return;
    bool shouldBe = c->enabled_ && c->gameObject_->activeInHierarchy_;
    if (shouldBe == c->enableNotified_) return;
    c->enableNotified_ = shouldBe;
    if (shouldBe) {
        startDue_ = true;  // it may be one waiting to start
        c->OnEnable();
    } else {
        c->OnDisable();
    }
}

// Covers the components of this one object; its children are not visited here.
void Engine::NotifyEnableStateTree(GameObject* go) {
    // Components may change the hierarchy from OnEnable/OnDisable: walk by index.
    for (std::size_t i = 0; i < go->components_.size(); ++i) NotifyEnableState(go->components_[i].get());
}

void Engine::RunStartPhase() {
    // Start runs before the first Update of each component that is active; inactive ones wait.
    // Components added by a Start are in the list too and start in this phase when active.
    // A waiting component can only become ready by being added or enabled (or its object
    // activated), which marks the phase due; until then the waiting list is not walked.
    if (pendingStart_.empty() || !startDue_) return;
    // Cleared before the walk, not after: if a Start enables a component the loop has already
    // passed, the flag is raised again and the next frame's phase picks it up.
    startDue_ = false;
    for (std::size_t i = 0; i < pendingStart_.size(); ++i) {
        Component* c = pendingStart_[i];
        if (c->destroyed_ || c->started_ || !c->awoken_ || !c->isActiveAndEnabled()) continue;
        c->started_ = true;
        c->Start();
    }
    pendingStart_.erase(std::remove_if(pendingStart_.begin(), pendingStart_.end(),
                                       [](Component* c) { return c->started_ || c->destroyed_; }),
                        pendingStart_.end());
}

void Engine::RunUpdatePhase() {
    // The count is fixed up front, so components added by an Update wait for a later frame.
    // Destroyed ones keep their place until Cleanup, which keeps the indices valid.
    std::size_t n = components_.size();
    for (std::size_t i = 0; i < n; ++i) {
        Component* c = components_[i];
        if (c->started_ && !c->destroyed_ && c->enabled_ && c->gameObject_->activeInHierarchy_) c->Update();
    }
}

// ---- the frame --------------------------------------------------------------------------------

void Engine::Step(float unscaledSeconds) {
    // Callbacks read time, input and screen through the static facades, which must find this
    // engine even when several exist.
    MakeCurrent();
    if (applicationPaused_) {
        StepInBackground(unscaledSeconds);
        return;
    }
    // 1. time
    float dt = std::min(std::max(unscaledSeconds, 0.0f), time_.maximumDeltaTime);
    // All times below advance by the clamped dt. With a maximum of 0.1 and a time scale of 0.5, a
    // stall of 2 seconds adds 0.1 to the unscaled time and 0.05 to the game time. A negative step
    // counts as 0.
    time_.frameCount++;
    time_.unscaledDeltaTime = dt;
    time_.deltaTime = dt * time_.timeScale;
    time_.unscaledTime += dt;
    time_.realtimeSinceStartup += dt;
    time_.time += time_.deltaTime;
    clock_->Advance(dt);
    // 2. input
    input_.BeginFrame();
    events_->Process();
    // 3., 4.
    RunStartPhase();
    RunUpdatePhase();
    // 5. routines
    RunRoutines(false);
    // 6. delayed calls
    RunInvokes();
    // 7. tweens
    tweens_->Update(time_.deltaTime, time_.unscaledDeltaTime);
    // 8. bodies and triggers
    physics_->Step(time_.deltaTime);
    // 9. audio
    if (audio_) audio_->Update(time_.unscaledDeltaTime);
    // 10. render
    if (renderer_ && renderEachFrame_) renderer_->RenderFrame(*this);
    // 11. end of frame
    RunRoutines(true);
    // 12. cleanup
    Cleanup();
    // 13. store
    if (prefs_) prefs_->Pump();
}

void Engine::StepInBackground(float unscaledSeconds) {
    // The wall clock goes on while the game sleeps; nothing of the game's own time does, and
    // input that reaches it meanwhile is not kept for later.
    clock_->Advance(std::max(unscaledSeconds, 0.0f));
    input_.DiscardQueued();
    for (std::size_t i = 0; i < backgroundWork_.size();) {
        // The owner is kept by id, so one destroyed meanwhile resolves to null and its work is
        // dropped. After the erase the next entry sits at i, hence no increment.
        if (!ResolveComponent(backgroundWork_[i].owner)) {
            backgroundWork_.erase(backgroundWork_.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        // The work may add work of its own: call a copy.
        std::function<void()> work = backgroundWork_[i].work;
        // Work added here lands at the end of the list and runs in this same step, since the size
        // is read anew each round.
        work();
        ++i;
    }
    // What the game saved before it went to the background still reaches the file.
    if (prefs_) prefs_->Pump();
}

void Engine::RunInBackground(Component* owner, std::function<void()> work) {
    if (!owner || !work) {
        ReportProgrammingError("RunInBackground needs an owner and its work");
        return;
    }
    backgroundWork_.push_back({owner->id(), std::move(work)});
}

void Engine::SetApplicationPause(bool paused) {
    MakeCurrent();
    applicationPaused_ = paused;
    if (audio_) audio_->SetApplicationPause(paused);
    // Components attached by one of these callbacks are not told. The enabled flag is not asked,
    // so disabled components on active objects hear of the pause too.
    std::size_t n = components_.size();
    for (std::size_t i = 0; i < n; ++i) {
        Component* c = components_[i];
        if (c->awoken_ && !c->destroyed_ && c->gameObject_->activeInHierarchy_) c->OnApplicationPause(paused);
    }
    if (paused) {
        input_.Reset();
        // Comes after the callbacks, so preferences written in OnApplicationPause are part of the
        // checkpoint.
        if (prefs_) prefs_->Checkpoint();
    }
}

void Engine::SetScreenSize(int width, int height) {
    // Sizes below 1 are raised to 1. Size and threshold are updated before the canvases lay
    // themselves out again.
    screenWidth_ = std::max(1, width);
    screenHeight_ = std::max(1, height);
    events_->dragThreshold = 10.0f * static_cast<float>(screenWidth_) / 1080.0f;
    for (Canvas* c : canvases_) c->RefreshLayout();
}

void Engine::RegisterCanvas(Canvas* canvas) {
    if (std::find(canvases_.begin(), canvases_.end(), canvas) == canvases_.end()) canvases_.push_back(canvas);
}
void Engine::UnregisterCanvas(Canvas* canvas) {
    auto it = std::find(canvases_.begin(), canvases_.end(), canvas);
    if (it != canvases_.end()) canvases_.erase(it);
}

// ---- services ---------------------------------------------------------------------------------

PreferenceStore& Engine::prefs() {
    // Made on first use and kept until replaced. After ReleasePreferenceStore the engine has none,
    // so the next call here starts a new in-memory store.
    if (!prefs_) prefs_ = std::make_unique<MemoryPreferenceStore>();
    return *prefs_;
}
void Engine::SetPreferenceStore(std::unique_ptr<PreferenceStore> store) { prefs_ = std::move(store); }
std::unique_ptr<PreferenceStore> Engine::ReleasePreferenceStore() { return std::move(prefs_); }
OsServices& Engine::os() {
    if (!os_) os_ = std::make_unique<RecordingOsServices>();
    return *os_;
}
void Engine::SetOsServices(std::unique_ptr<OsServices> os) { os_ = std::move(os); }
void Engine::SetAudio(std::unique_ptr<AudioEngine> audio) {
    audio_ = std::move(audio);
    // An audio engine attached while the application is in the background has missed the pause
    // call, so it is given the present state.
    if (audio_) audio_->SetApplicationPause(applicationPaused_);
}
void Engine::SetRenderer(std::unique_ptr<Renderer> renderer) { renderer_ = std::move(renderer); }

// ---- delayed calls ----------------------------------------------------------------------------

void Engine::ScheduleInvoke(Component* target, const CallEntry* entry, float delay) {
    // Due in scaled game time, so a time scale of 0 holds the call back; a negative delay counts
    // as 0. The entry is kept as a pointer and must outlive the wait. The running order number
    // settles ties.
    invokes_.push_back({target->id_, entry, time_.time + std::max(0.0f, delay), invokeOrder_++, false});
}

void Engine::CancelInvoke(const Component* target, std::string_view name) {
    auto match = [&](const PendingInvoke& p) {
        return p.target == target->id_ && (name.empty() || p.entry->name == name);
    };
    invokes_.erase(std::remove_if(invokes_.begin(), invokes_.end(), match), invokes_.end());
    // Calls in the batch now being fired are marked, not erased, because RunInvokes is walking
    // that list by index.
    for (PendingInvoke& p : firing_)
        if (match(p)) p.cancelled = true;
}

bool Engine::IsInvoking(const Component* target, std::string_view name) const {
    auto match = [&](const PendingInvoke& p) {
        return !p.cancelled && p.target == target->id_ && (name.empty() || p.entry->name == name);
    };
    return std::any_of(invokes_.begin(), invokes_.end(), match) ||
           std::any_of(firing_.begin(), firing_.end(), match);
}

// Calls already moved into the firing batch are not counted, though IsInvoking still sees those
// that have not run.
std::size_t Engine::pendingInvokeCount() const { return invokes_.size(); }

void Engine::RunInvokes() {
    if (invokes_.empty()) return;
    double now = time_.time;
    firing_.clear();
    auto due = [&](const PendingInvoke& p) { return p.due <= now; };
    for (const PendingInvoke& p : invokes_)
        if (due(p)) firing_.push_back(p);
    if (firing_.empty()) return;
    // Due calls leave the list before any of them runs, so one that schedules itself again, even
    // with delay 0, waits for the next frame instead of looping here.
    invokes_.erase(std::remove_if(invokes_.begin(), invokes_.end(), due), invokes_.end());
    // At time 2.0, calls due at 1.5 with orders 7 and 3 and one due at 1.2 run as 1.2, then order
    // 3, then order 7.
    std::sort(firing_.begin(), firing_.end(), [](const PendingInvoke& a, const PendingInvoke& b) {
        return a.due != b.due ? a.due < b.due : a.order < b.order;
    });
    for (std::size_t i = 0; i < firing_.size(); ++i) {
        if (firing_[i].cancelled) continue;
        firing_[i].cancelled = true;  // it is no longer pending while it runs
        // Resolved just before the call, since an earlier call in the batch may have destroyed the
        // target.
        Component* target = ResolveComponent(firing_[i].target);
        if (!target) continue;  // the target has gone
        firing_[i].entry->call(target);
    }
    firing_.clear();
}

// ---- routines ---------------------------------------------------------------------------------

Routine::promise_type::Suspend Routine::promise_type::await_transform(NextFrame) {
    wait = RoutineWait::NextFrame;
    // A routine that suspends during Update in frame 10 is looked at again in that frame's routine
    // phase; the stored number holds it until frame 11.
    suspendedFrame = Engine::Current() ? Engine::Current()->time().frameCount : 0;
    return {false};
}
Routine::promise_type::Suspend Routine::promise_type::await_transform(WaitForSeconds w) {
    wait = RoutineWait::Seconds;
    // Measured in scaled game time: 0.5 seconds asked for at 3.0 ends in the first routine phase
    // at 3.5 or later.
    resumeAt = (Engine::Current() ? Engine::Current()->time().time : 0) + w.seconds;
    return {false};
}
Routine::promise_type::Suspend Routine::promise_type::await_transform(WaitUntil w) {
    // A condition that already holds records no wait.
    if (w.condition && w.condition()) return {true};
    wait = RoutineWait::Until;
    condition = std::move(w.condition);
    return {false};
}
Routine::promise_type::Suspend Routine::promise_type::await_transform(EndOfFrame) {
    wait = RoutineWait::EndOfFrame;
    return {false};
}

RoutineHandle Engine::StartRoutine(Component* owner, Routine routine) {
    // From here the engine owns the coroutine frame, so each way out must destroy it or leave it
    // in a slot.
    Routine::Handle h = routine.Release();
    if (!h) return {};
    if (!owner || owner->destroyed_) {
        h.destroy();
        return {};
    }
    RoutineSlot slot;
    slot.handle = h;
    slot.owner = owner->id_;
    routines_.push_back(slot);
    std::size_t index = routines_.size() - 1;
    routines_[index].id = routineHandles_.Register(h.address());
    RoutineHandle result{routines_[index].id};
    // The routine runs up to its first wait before StartRoutine returns. One that finishes or is
    // stopped by then is freed below, and the returned handle refers to nothing.
    ResumeRoutine(routines_[index]);
    // ResumeRoutine may have started other routines (reallocating the vector): find ours again.
    for (std::size_t i = 0; i < routines_.size(); ++i)
        if (routines_[i].id == result.id) {
            if (!routines_[i].handle || routines_[i].handle.done()) FreeRoutine(i);
            break;
        }
    return result;
}

void Engine::ResumeRoutine(RoutineSlot& slot) {
    // Handle and id are copied because the slot reference may dangle once the routine has run.
    Routine::Handle h = slot.handle;
    ObjectId id = slot.id;
    // The old wait is wiped before resuming; the next await fills in a new one.
    h.promise().wait = RoutineWait::None;
    h.promise().condition = nullptr;
    slot.running = true;
    h.resume();
    // The vector may have grown while the routine ran.
    for (RoutineSlot& s : routines_)
        if (s.id == id) {
            s.running = false;
            if (s.stopRequested) {
                // A stop asked for while the routine ran is carried out now that it has suspended.
                // The emptied slot stays for StartRoutine or the sweep in RunRoutines to remove.
                s.handle.destroy();
                s.handle = {};
            }
            break;
        }
}

// The routine must be suspended or finished, since destroying a running coroutine is undefined. It
// also shifts later slots down, so indices and references past this one no longer hold.
void Engine::FreeRoutine(std::size_t index) {
    RoutineSlot& slot = routines_[index];
    if (slot.handle) slot.handle.destroy();
    routineHandles_.Release(slot.id);
    routines_.erase(routines_.begin() + static_cast<std::ptrdiff_t>(index));
}

void Engine::StopRoutine(RoutineHandle handle) {
    if (!handle) return;
    for (std::size_t i = 0; i < routines_.size(); ++i) {
        if (routines_[i].id != handle.id) continue;
        if (routines_[i].running) {
            routines_[i].stopRequested = true;  // it stops itself: end it when it suspends
        } else {
            FreeRoutine(i);
        }
        return;
    }
}

void Engine::StopRoutinesOf(const Component* owner) {
    // Goes backwards, so erasing a slot does not shift those still to be visited.
    for (std::size_t i = routines_.size(); i-- > 0;) {
        if (routines_[i].owner != owner->id_) continue;
        if (routines_[i].running)
            routines_[i].stopRequested = true;
        else
            FreeRoutine(i);
    }
}

// Counts the routines that are waiting as well as one now running.
std::size_t Engine::runningRoutineCount() const { return routines_.size(); }

void Engine::RunRoutines(bool endOfFrame) {
    if (routines_.empty()) return;
    // Resume in start order; routines started meanwhile wait for the next phase.
    routineScratch_.clear();
    for (const RoutineSlot& s : routines_) routineScratch_.push_back(s.id);
    for (ObjectId id : routineScratch_) {
        // Looked up by id each time, because an earlier routine in the pass may have stopped this
        // one or moved the slots.
        auto it = std::find_if(routines_.begin(), routines_.end(), [&](const RoutineSlot& s) { return s.id == id; });
        if (it == routines_.end() || !it->handle || it->stopRequested) continue;
        auto& promise = it->handle.promise();
        bool ready = false;
        // The pass at the end of the frame wakes just the EndOfFrame waits, and the other pass
        // handles the rest. A routine that wakes in the normal pass and then awaits EndOfFrame
        // therefore continues in the same frame.
        switch (promise.wait) {
            case RoutineWait::EndOfFrame: ready = endOfFrame; break;
            case RoutineWait::NextFrame: ready = !endOfFrame && time_.frameCount > promise.suspendedFrame; break;
            case RoutineWait::Seconds: ready = !endOfFrame && time_.time >= promise.resumeAt; break;
            case RoutineWait::Until: ready = !endOfFrame && (!promise.condition || promise.condition()); break;
            case RoutineWait::None: ready = !endOfFrame; break;
        }
        if (!ready) continue;
        ResumeRoutine(*it);
    }
    // Removal waits until the pass is over: finished routines and those emptied by a requested
    // stop go here.
    for (std::size_t i = routines_.size(); i-- > 0;)
        if (!routines_[i].handle || routines_[i].handle.done()) FreeRoutine(i);
}

// ---- facades ----------------------------------------------------------------------------------

float Time::deltaTime() { return Engine::Current()->time().deltaTime; }
float Time::unscaledDeltaTime() { return Engine::Current()->time().unscaledDeltaTime; }
double Time::time() { return Engine::Current()->time().time; }
double Time::unscaledTime() { return Engine::Current()->time().unscaledTime; }
double Time::realtimeSinceStartup() { return Engine::Current()->time().realtimeSinceStartup; }
float Time::timeScale() { return Engine::Current()->time().timeScale; }
// Negative scales become 0. The change shows in deltaTime from the next Step on, because this
// frame's value is already computed.
void Time::SetTimeScale(float scale) { Engine::Current()->time().timeScale = std::max(0.0f, scale); }
long long Time::frameCount() { return Engine::Current()->time().frameCount; }

// Like the time readers, these require a current engine.
int Screen::width() { return Engine::Current()->screenWidth(); }
int Screen::height() { return Engine::Current()->screenHeight(); }

}  // namespace numivo
