// The outside services that show no advertisements, as the game sees them: the push-message
// service, the primary analytics service (with its dependency check and the game's own events),
// the second analytics service, the social network and the install attribution. PluginManager
// talks only to these interfaces; the back ends (local_push.h on the desktop) are chosen by the
// scene. Every callback reaches the game on the main thread: a back end delivers them from Tick,
// which PluginManager calls from its frame update.
//
// Depends on nlohmann/json for a push's additional data only.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace numivo {

// A push as the push service hands it over: its body text and its additional data. The data is
// meant to be an object of texts; anything else in it is the sender's mistake and the game drops
// the push (see push_payload.h).
struct PushNotification {
    std::string body;
    std::optional<nlohmann::json> additionalData;  // none: the push carried no data at all
};

struct PushSubscriptionState {
    std::string userId;  // empty until the service has registered the installation
    bool subscribed = false;
};

struct PushSubscriptionChanges {
    PushSubscriptionState from;
    PushSubscriptionState to;
};

// How the push service shows a push that arrives while the game is in front.
enum class PushInFocusDisplay { None, Notification };

struct PushSetup {
    std::string applicationId;
    bool autoPrompt = false;      // the service does not ask for permission by itself
    bool inAppLaunchURL = false;  // a push's address never opens inside the game
    PushInFocusDisplay inFocusDisplay = PushInFocusDisplay::None;
};

class PushService {
public:
    virtual ~PushService() = default;
    struct Callbacks {
        std::function<void(const PushNotification&)> received;  // arrived while the game is in front
        std::function<void(const PushNotification&)> opened;    // the player opened a push
        std::function<void(const PushSubscriptionChanges&)> subscriptionChanged;
    };
    Callbacks callbacks;

    virtual void Start(const PushSetup& setup) = 0;
    virtual bool started() const = 0;
    // Asks the player for permission; the answer comes to `response`.
    virtual void PromptForPushNotifications(std::function<void(bool accepted)> response) = 0;
    // The installation's tags, delivered to `received`.
    virtual void GetTags(std::function<void(const std::map<std::string, std::string>&)> received) = 0;
    virtual void SendTag(const std::string& key, const std::string& value) = 0;
    virtual void SetSubscription(bool subscribed) = 0;
    // Delivers what happened since the last call; `seconds` is real (unscaled) time.
    virtual void Tick(float seconds) = 0;
};

// The outcome of the primary analytics service's dependency check.
struct DependencyStatus {
    bool available = false;
    std::string description;  // for the log when it is not available
};

class AnalyticsService {
public:
    virtual ~AnalyticsService() = default;
    using EventParameters = std::vector<std::pair<std::string, std::string>>;

    // Checks (and fixes what it can of) what the service needs; `done` follows from Tick.
    virtual void CheckAndFixDependencies(std::function<void(const DependencyStatus&)> done) = 0;
    // Takes the default application object; events are only sent once it is taken.
    virtual void TakeDefaultApp() = 0;
    virtual void LogEvent(const std::string& name, const EventParameters& parameters) = 0;
    virtual void Tick(float seconds) = 0;
};

struct SessionAnalyticsSetup {
    std::string apiKey;
    bool crashReporting = false;
    bool logging = false;
    bool verboseLogLevel = true;
    bool messaging = false;
};

class SessionAnalyticsService {
public:
    virtual ~SessionAnalyticsService() = default;
    virtual void Start(const SessionAnalyticsSetup& setup) = 0;
};

class SocialService {
public:
    virtual ~SocialService() = default;
    virtual bool IsInitialized() const = 0;
    // `initialised` follows once the service is up; `gameShown` whenever the service covers the
    // game (false) or gives it back (true).
    virtual void Init(std::function<void()> initialised, std::function<void(bool gameShown)> gameShown) = 0;
    virtual void ActivateApp() = 0;
};

class AttributionService {
public:
    virtual ~AttributionService() = default;
    virtual void Init() = 0;
};

}  // namespace numivo
