// The desktop's back ends of the outside services that show no advertisements: nothing leaves
// the machine.
//
//   LocalPushService     pushes from the inbox folder (push_inbox.h), polled once a second once
//                        the service has started, plus pushes handed in by the headless runner;
//                        the installation's id, its subscription and its tags are kept in
//                        push_service.json in the user's data folder. Without a data folder
//                        the installation has no id unless one is given (SetUserId), as before
//                        a real service has registered it.
//   JsonLinesAnalytics   each event is one JSON line appended to analytics.jsonl in that folder.
//   LocalSessionAnalytics, LoggedSocialService, LoggedAttributionService: they remember what they
//                        were asked and, when made with logCalls, say it on the information log.
//
// With no data folder (the tests, the headless runner) everything stays in memory, and nothing is
// logged on a normal start, so start-up stays silent there.
// Depends on plugin_services.h, push_inbox.h, nlohmann/json and the platform's log.
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "services/plugin_services.h"
#include "services/push_inbox.h"

namespace numivo {

class LocalPushService final : public PushService {
public:
    static constexpr float kPollSeconds = 1.0f;
    static constexpr const char* kStateFile = "push_service.json";
    static constexpr const char* kInboxFolder = "inbox";

    // dataFolder: the user's data folder; empty keeps everything in memory, with no inbox.
    explicit LocalPushService(std::string dataFolder);

    void Start(const PushSetup& setup) override;
    bool started() const override { return started_; }
    void PromptForPushNotifications(std::function<void(bool accepted)> response) override;
    void GetTags(std::function<void(const std::map<std::string, std::string>&)> received) override;
    void SendTag(const std::string& key, const std::string& value) override;
    void SetSubscription(bool subscribed) override;
    void Tick(float seconds) override;

    // ---- the test controls
    // A push as if it came from the server; delivered on a later Tick once the service runs.
    void Deliver(PushNotification notification, bool opened = false);
    const std::map<std::string, std::string>& tags() const { return tags_; }
    const std::string& userId() const { return userId_; }
    // The id the service reports for this installation (before Start).
    void SetUserId(std::string id) { userId_ = std::move(id); }
    bool subscribed() const { return subscribed_; }
    const PushSetup& setup() const { return setup_; }
    // The inbox folder ("" when there is none).
    std::string inboxFolder() const { return inbox_.folder(); }
    // How many tags were sent (a tag sent with the value it had counts too).
    int tagsSent() const { return tagsSent_; }

private:
    void Post(std::function<void()> event) { events_.push_back(std::move(event)); }
    void Load();
    void Save() const;
    void Hand(const InboxMessage& message);

    std::string stateFile_;
    PushInbox inbox_;
    PushSetup setup_;
    bool started_ = false;
    float pollRemaining_ = 0;
    std::string userId_;
    bool subscribed_ = true;
    std::map<std::string, std::string> tags_;
    int tagsSent_ = 0;
    std::deque<InboxMessage> waiting_;  // handed in before the service started
    std::deque<std::function<void()>> events_;
};

class JsonLinesAnalytics final : public AnalyticsService {
public:
    static constexpr const char* kFile = "analytics.jsonl";
    struct Event {
        std::string name;
        EventParameters parameters;
    };

    // dataFolder: where analytics.jsonl is written; empty keeps the events in memory only.
    // `now` gives the time written with each event (local "YYYY-MM-DDTHH:MM:SS"); may be empty.
    explicit JsonLinesAnalytics(std::string dataFolder, std::function<std::string()> now = {});

    void CheckAndFixDependencies(std::function<void(const DependencyStatus&)> done) override;
    void TakeDefaultApp() override { appTaken_ = true; }
    void LogEvent(const std::string& name, const EventParameters& parameters) override;
    void Tick(float seconds) override;

    // ---- the test controls
    // What the next dependency check reports (available by default).
    void SetDependencyStatus(DependencyStatus status) { status_ = std::move(status); }
    const std::vector<Event>& events() const { return events_; }
    bool appTaken() const { return appTaken_; }
    const std::string& path() const { return path_; }

private:
    std::string path_;
    std::function<std::string()> now_;
    DependencyStatus status_{true, "available"};
    std::deque<std::function<void()>> pending_;
    bool appTaken_ = false;
    bool writeFailed_ = false;
    std::vector<Event> events_;
};

class LocalSessionAnalytics final : public SessionAnalyticsService {
public:
    explicit LocalSessionAnalytics(bool logCalls = false) : logCalls_(logCalls) {}
    void Start(const SessionAnalyticsSetup& setup) override;
    const std::optional<SessionAnalyticsSetup>& started() const { return setup_; }

private:
    bool logCalls_;
    std::optional<SessionAnalyticsSetup> setup_;
};

class LoggedSocialService final : public SocialService {
public:
    explicit LoggedSocialService(bool logCalls = false) : logCalls_(logCalls) {}
    bool IsInitialized() const override { return initialised_; }
    void Init(std::function<void()> initialised, std::function<void(bool gameShown)> gameShown) override;
    void ActivateApp() override;
    int activations() const { return activations_; }
    // Pretends the service covered the game (false) or gave it back (true).
    void ShowGame(bool shown) {
        if (gameShown_) gameShown_(shown);
    }

private:
    bool logCalls_;
    bool initialised_ = false;
    int activations_ = 0;
    std::function<void(bool)> gameShown_;
};

class LoggedAttributionService final : public AttributionService {
public:
    explicit LoggedAttributionService(bool logCalls = false) : logCalls_(logCalls) {}
    void Init() override;
    bool initialised() const { return initialised_; }

private:
    bool logCalls_;
    bool initialised_ = false;
};

}  // namespace numivo
