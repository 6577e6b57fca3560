// The engine: one scene of objects and components and the frame loop that runs it. Everything
// runs on one thread. The order of a frame (Engine::Step) is fixed:
//
//   1. time        scaled and unscaled frame time; the local clock moves on
//   2. input       queued events are applied; pointer events go to the topmost UI target
//   3. start       Start() of components that are active and not started yet
//   4. update      Update() of every active, enabled component, in creation order
//   5. routines    routines whose wait is over resume
//   6. invokes     delayed calls that are due run, in order of due time
//   7. tweens      running tweens and sequences advance
//   8. physics     bodies move; trigger-zone callbacks
//   9. audio       the sound device is fed (the loopback device in tests)
//  10. render      the scene is drawn, when a renderer is attached and drawing is on
//  11. end of frame routines waiting for the end of the frame resume
//  12. cleanup     destroyed objects are removed
//  13. store       the preference store's turn: writes that found its file busy are tried again
//
// While the application is in the background (SetApplicationPause(true)) no frame of the game
// runs, as on a phone: Step only moves the local clock on and runs the background work that the
// operating system would do meanwhile (a reminder falling due). Game time, input, updates,
// routines, delayed calls, tweens, bodies, sound and drawing all stand still until it comes back;
// the store still takes its turn, so that what the game saved reaches the file.
//
// Engine::Current() is the engine the static facades (Time, Input, Screen, ...) read: the most
// recently made engine that is still alive, or the one made current explicitly.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/handle.h"
#include "platform/input.h"
#include "platform/object.h"
#include "platform/routine.h"
#include "platform/time.h"

namespace numivo {

class TweenManager;
class PhysicsWorld2D;
class EventSystem;
class AudioEngine;
class Renderer;
class PreferenceStore;
class OsServices;
class Clock;
class Random;
class Camera;
class Canvas;

struct EngineConfig {
    int screenWidth = 1080;    // pixels of the game's view
    int screenHeight = 1920;
    std::uint64_t seed = 0;    // 0: seeded from the system's entropy
};

class Engine {
public:
    explicit Engine(EngineConfig config = {});
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    static Engine* Current();
    void MakeCurrent();

    // ---- objects
    GameObject* CreateObject(std::string name, GameObject* parent = nullptr);
    // Destroys the object, its children and their components at the end of the frame; it is
    // inactive (OnDisable, OnDestroy) at once and no longer found.
    void Destroy(GameObject* object);
    // A root object, or a descendant by path ("GameUI/scoreTxt").
    GameObject* Find(std::string_view path) const;
    const std::vector<GameObject*>& roots() const { return roots_; }
    GameObject* ResolveObject(ObjectId id) const;
    Component* ResolveComponent(ObjectId id) const;
    template <class T>
    T* Resolve(ObjectId id) const {
        return dynamic_cast<T*>(ResolveComponent(id));
    }

    // While a build is open, new components are not awoken; EndBuild awakes them in creation
    // order, so builders can set references between components first. Builds nest.
    void BeginBuild();
    void EndBuild();
    struct BuildScope {
        explicit BuildScope(Engine& e) : engine(e) { e.BeginBuild(); }
        ~BuildScope() { engine.EndBuild(); }
        Engine& engine;
    };

    // ---- the frame
    // Runs one frame of unscaledSeconds (the headless runner passes exactly 1/60 s); in the
    // background only the local clock and the background work move on.
    void Step(float unscaledSeconds);
    // The application goes to the background (true) or comes back (false): OnApplicationPause on
    // every component of every active object.
    void SetApplicationPause(bool paused);
    // Work the operating system does for the owner while the application is in the background,
    // run once per background step (never while the game runs: the owner's Update does it then).
    // It ends with its owner.
    void RunInBackground(Component* owner, std::function<void()> work);
    bool applicationPaused() const { return applicationPaused_; }
    // Asks the shell to end the application after this frame.
    void RequestQuit() { quitRequested_ = true; }
    bool quitRequested() const { return quitRequested_; }

    // ---- screen
    int screenWidth() const { return screenWidth_; }
    int screenHeight() const { return screenHeight_; }
    void SetScreenSize(int width, int height);

    // ---- subsystems
    TimeState& time() { return time_; }
    const TimeState& time() const { return time_; }
    InputState& input() { return input_; }
    const InputState& input() const { return input_; }
    EventSystem& events() { return *events_; }
    TweenManager& tweens() { return *tweens_; }
    PhysicsWorld2D& physics() { return *physics_; }
    Clock& clock() { return *clock_; }
    Random& random() { return *random_; }

    // The camera that canvases and screen conversions use (the first camera made, unless set).
    Camera* mainCamera() const { return mainCamera_; }
    void SetMainCamera(Camera* camera) { mainCamera_ = camera; }
    // Canvases register themselves so they follow the screen size.
    void RegisterCanvas(Canvas* canvas);
    void UnregisterCanvas(Canvas* canvas);
    const std::vector<Canvas*>& canvases() const { return canvases_; }

    // Optional services, owned by the engine once set. Without a store, prefs() makes an
    // in-memory one; without OS services, a quiet stand-in that records what was asked.
    PreferenceStore& prefs();
    void SetPreferenceStore(std::unique_ptr<PreferenceStore> store);
    // Hands the store back (the application keeps it across a restart of the scene).
    std::unique_ptr<PreferenceStore> ReleasePreferenceStore();
    OsServices& os();
    void SetOsServices(std::unique_ptr<OsServices> os);
    AudioEngine* audio() const { return audio_.get(); }
    void SetAudio(std::unique_ptr<AudioEngine> audio);
    Renderer* renderer() const { return renderer_.get(); }
    void SetRenderer(std::unique_ptr<Renderer> renderer);
    // Whether Step draws each frame (the window does; the headless runner draws on capture only).
    void SetRenderEachFrame(bool on) { renderEachFrame_ = on; }

    // ---- used by components (object.h)
    void ScheduleInvoke(Component* target, const CallEntry* entry, float delay);
    void CancelInvoke(const Component* target, std::string_view name);
    bool IsInvoking(const Component* target, std::string_view name) const;
    RoutineHandle StartRoutine(Component* owner, Routine routine);
    void StopRoutine(RoutineHandle handle);
    void StopRoutinesOf(const Component* owner);
    std::size_t runningRoutineCount() const;
    std::size_t pendingInvokeCount() const;
    std::size_t objectCount() const { return objects_.size(); }

private:
    friend class GameObject;
    friend class Component;
    void OnComponentAttached(Component* c);
    void AwakeComponent(Component* c);
    void NotifyEnableState(Component* c);
    void NotifyEnableStateTree(GameObject* go);
    void MarkDestroyed(GameObject* go);
    void RunStartPhase();
    void RunUpdatePhase();
    void RunRoutines(bool endOfFrame);
    void RunInvokes();
    void Cleanup();
    void AddRoot(GameObject* go);
    void RemoveRoot(GameObject* go);

    struct PendingInvoke {
        ObjectId target;
        const CallEntry* entry;
        double due;
        std::uint64_t order;
        bool cancelled;
    };
    struct RoutineSlot {
        Routine::Handle handle;
        ObjectId owner;
        ObjectId id;
        bool running = false;
        bool stopRequested = false;
    };
    void ResumeRoutine(RoutineSlot& slot);
    void FreeRoutine(std::size_t index);

    EngineConfig config_;
    Engine* previousCurrent_ = nullptr;
    HandleTable handles_;
    HandleTable routineHandles_;
    std::vector<std::unique_ptr<GameObject>> objects_;
    std::vector<GameObject*> roots_;
    std::vector<Component*> components_;       // creation order
    std::vector<Component*> pendingStart_;
    bool startDue_ = false;  // something was added or enabled since the start phase last looked
    std::vector<Component*> pendingAwake_;
    std::vector<Component*> updateSnapshot_;
    int buildDepth_ = 0;
    bool hasDestroyed_ = false;

    static constexpr std::size_t kReservedInvokes = 32;
    std::vector<PendingInvoke> invokes_;
    std::vector<PendingInvoke> firing_;
    std::uint64_t invokeOrder_ = 0;
    std::vector<RoutineSlot> routines_;
    std::vector<ObjectId> routineScratch_;
    struct BackgroundWork {
        ObjectId owner;
        std::function<void()> work;
    };
    std::vector<BackgroundWork> backgroundWork_;
    void StepInBackground(float unscaledSeconds);

    TimeState time_;
    InputState input_;
    std::unique_ptr<EventSystem> events_;
    std::unique_ptr<TweenManager> tweens_;
    std::unique_ptr<PhysicsWorld2D> physics_;
    std::unique_ptr<Clock> clock_;
    std::unique_ptr<Random> random_;
    std::unique_ptr<PreferenceStore> prefs_;
    std::unique_ptr<OsServices> os_;
    std::unique_ptr<AudioEngine> audio_;
    std::unique_ptr<Renderer> renderer_;
    bool renderEachFrame_ = false;
    Camera* mainCamera_ = nullptr;
    std::vector<Canvas*> canvases_;
    int screenWidth_;
    int screenHeight_;
    bool applicationPaused_ = false;
    bool quitRequested_ = false;
};

// Screen size of the current engine, in pixels.
class Screen {
public:
    static int width();
    static int height();
};

}  // namespace numivo
