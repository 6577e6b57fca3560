/*
 * Provides local versions of the push, analytics, social and attribution services. Push keeps its
 * user id, subscription and tags in a state file, and queues its answers so that callbacks run
 * from Tick, where the inbox folder is also polled; messages delivered before Start wait for it.
 * Analytics appends each accepted event to a file as one JSON line and answers its dependency
 * check from its own Tick. The remaining services record their calls and, if asked, log them. An
 * empty data folder gives empty paths, which turn the files off.
 */
#include "services/local_push.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

#include "platform/json_text.h"
#include "platform/log.h"

namespace numivo {

namespace fs = std::filesystem;

namespace {

std::string Join(const std::string& folder, const char* name) {
    // An empty folder must stay empty: joining it would give a bare name, and files would land in
    // the working directory.
    return folder.empty() ? std::string() : (fs::path(folder) / name).string();
}

std::string NewInstallationId() {
    std::random_device entropy;
    // Two 32-bit draws make 64 bits, printed as 16 hex digits; the 17th character is the
    // terminator.
    std::uint64_t bits = (static_cast<std::uint64_t>(entropy()) << 32) ^ entropy();
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(bits));
    return std::string("local-") + hex;
}

}  // namespace

// ---- push ----------------------------------------------------------------------------------------

LocalPushService::LocalPushService(std::string dataFolder)
    : stateFile_(Join(dataFolder, kStateFile)), inbox_(Join(dataFolder, kInboxFolder)) {
    // State is read before Start, so tags and the subscription can be changed earlier without
    // losing the saved ones.
    Load();
}

void LocalPushService::Load() {
    if (stateFile_.empty()) return;
    std::ifstream in(stateFile_, std::ios::binary);
    if (!in) return;  // the first start
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    nlohmann::json j = ParseOutsideJson<nlohmann::json>(text);
    // The object test comes first because value() throws on other types. A missing member reads as
    // null and fails its type test.
    bool good = j.is_object() && j.value("userId", nlohmann::json()).is_string() &&
                j.value("subscribed", nlohmann::json()).is_boolean() &&
                j.value("tags", nlohmann::json()).is_object();
    if (good) {
        // Tags are checked in full before anything is taken over, so a bad file leaves the
        // defaults whole and not half replaced.
        for (const auto& [key, value] : j["tags"].items()) {
            if (!value.is_string()) {
                good = false;
                break;
            }
        }
    }
    if (!good) {
        LogWarning("the local push service's " + stateFile_ +
                   " cannot be read; it starts as a new installation and writes the file anew");
        return;
    }
    userId_ = j["userId"].get<std::string>();
    subscribed_ = j["subscribed"].get<bool>();
    for (const auto& [key, value] : j["tags"].items()) tags_[key] = value.get<std::string>();
}

void LocalPushService::Save() const {
    if (stateFile_.empty()) return;
    nlohmann::ordered_json j;
    j["userId"] = userId_;
    j["subscribed"] = subscribed_;
    j["tags"] = nlohmann::ordered_json::object();
    for (const auto& [key, value] : tags_) j["tags"][key] = value;
    std::error_code ec;
    fs::create_directories(fs::path(stateFile_).parent_path(), ec);
    // Written aside and renamed, so a crash never leaves half a file.
    std::string temporary = stateFile_ + ".new";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        // The replace handler swaps invalid UTF-8 for a substitute character, where the default
        // would throw.
        out << j.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) << '\n';
        if (!out) {
            LogWarning("the local push service cannot write " + temporary +
                       "; its tags are kept for this run only");
            return;
        }
    }
    fs::rename(temporary, stateFile_, ec);
    if (ec) LogWarning("the local push service cannot write " + stateFile_ + " (" + ec.message() + ")");
}

void LocalPushService::Start(const PushSetup& setup) {
    if (started_) return;
    started_ = true;
    setup_ = setup;
    // Covers a first start and an unreadable file alike. Saving at once keeps the id the same in
    // later runs; without a state file the id stays empty.
    if (userId_.empty() && !stateFile_.empty()) {
        userId_ = NewInstallationId();
        Save();
    }
    if (!inbox_.folder().empty())
        LogInfo("local push service started; messages arrive from " + inbox_.folder());
    // Reported as a change from no user, not subscribed, to the current state. The copy fixes
    // these values, so a later SetSubscription does not alter this event.
    PushSubscriptionChanges changes{{std::string(), false}, {userId_, subscribed_}};
    Post([this, changes] {
        if (callbacks.subscriptionChanged) callbacks.subscriptionChanged(changes);
    });
    // Queued after the subscription change, so handlers hear of that first, then of the early
    // messages in the order they came.
    for (InboxMessage& m : waiting_) Post([this, m] { Hand(m); });
    waiting_.clear();
    pollRemaining_ = 0;  // the inbox is read on the first tick: pushes sent while the game was closed
}

void LocalPushService::PromptForPushNotifications(std::function<void(bool accepted)> response) {
    // The desktop has no permission to ask for: always granted.
    Post([response] {
        if (response) response(true);
    });
}

void LocalPushService::GetTags(std::function<void(const std::map<std::string, std::string>&)> received) {
    // tags_ is read when the answer is delivered, so tags sent between this call and the next Tick
    // are included.
    Post([this, received] {
        if (received) received(tags_);
    });
}

void LocalPushService::SendTag(const std::string& key, const std::string& value) {
    ++tagsSent_;
    tags_[key] = value;
    // Written on each call, even when the value is unchanged.
    Save();
}

void LocalPushService::SetSubscription(bool subscribed) {
    // Setting the current value again neither writes the file nor reports a change.
    if (subscribed == subscribed_) return;
    PushSubscriptionChanges changes{{userId_, subscribed_}, {userId_, subscribed}};
    subscribed_ = subscribed;
    Save();
    Post([this, changes] {
        if (callbacks.subscriptionChanged) callbacks.subscriptionChanged(changes);
    });
}

void LocalPushService::Deliver(PushNotification notification, bool opened) {
    InboxMessage m{std::move(notification), opened};
    if (!started_) {
        waiting_.push_back(std::move(m));
        return;
    }
    Post([this, m] { Hand(m); });
}

void LocalPushService::Hand(const InboxMessage& message) {
    // The handler is looked up at delivery, so it may be set after the message was queued. With no
    // handler the message is dropped.
    const auto& handler = message.opened ? callbacks.opened : callbacks.received;
    if (handler) handler(message.notification);
}

void LocalPushService::Tick(float seconds) {
    // Events posted by a handler wait for the next tick, as a real service's answers would. (An
    // empty deque still allocates: most frames have nothing to hand on and skip it.)
    if (!events_.empty()) {
        std::deque<std::function<void()>> batch;
        // The swap also protects the loop: a handler that posts adds to events_, not to the deque
        // being walked.
        batch.swap(events_);
        for (auto& event : batch) event();
    }
    if (!started_) return;
    pollRemaining_ -= seconds > 0 ? seconds : 0;
    if (pollRemaining_ > 0) return;
    // Set afresh, not added to, so a long frame causes one poll and not several to catch up.
    pollRemaining_ = kPollSeconds;
    // Inbox messages go straight to the handlers in this tick, after the queued events.
    for (const InboxMessage& m : inbox_.Take()) Hand(m);
}

// ---- analytics -----------------------------------------------------------------------------------

JsonLinesAnalytics::JsonLinesAnalytics(std::string dataFolder, std::function<std::string()> now)
    : path_(Join(dataFolder, kFile)), now_(std::move(now)) {}

void JsonLinesAnalytics::CheckAndFixDependencies(std::function<void(const DependencyStatus&)> done) {
    // The check completes later, as the real one does on its own thread; Tick hands it back.
    DependencyStatus status = status_;
    pending_.push_back([done, status] {
        if (done) done(status);
    });
}

void JsonLinesAnalytics::Tick(float) {
    if (pending_.empty()) return;
    std::deque<std::function<void()>> batch;
    // A check started from inside a callback lands in the emptied pending_ and is answered on the
    // next Tick.
    batch.swap(pending_);
    for (auto& event : batch) event();
}

void JsonLinesAnalytics::LogEvent(const std::string& name, const EventParameters& parameters) {
    if (!appTaken_) {
        LogWarning("analytics event \"" + name + "\" not sent: the analytics service has not started");
        return;
    }
    // Kept in memory before the file is considered, so a missing path or failed write does not
    // lose the event for this run.
    events_.push_back({name, parameters});
    if (path_.empty() || writeFailed_) return;
    nlohmann::ordered_json line;
    // The time is written only when a clock was given to the constructor.
    if (now_) line["time"] = now_();
    line["event"] = name;
    line["params"] = nlohmann::ordered_json::object();
    for (const auto& [key, value] : parameters) line["params"][key] = value;
    std::error_code ec;
    fs::create_directories(fs::path(path_).parent_path(), ec);
    // Opened to append and closed on return for each event, so earlier lines stay and none waits
    // in a buffer between calls.
    std::ofstream out(path_, std::ios::binary | std::ios::app);
    // An indent of -1 puts the whole object on one line, which the one-event-per-line format
    // depends on.
    out << line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) << '\n';
    if (!out) {
        // After the first failure later events skip the file, so the warning appears once and not
        // for each event.
        writeFailed_ = true;
        LogWarning("analytics events cannot be written to " + path_ + "; they are kept for this run only");
    }
}

// ---- the logged services -------------------------------------------------------------------------

void LocalSessionAnalytics::Start(const SessionAnalyticsSetup& setup) {
    setup_ = setup;
    if (logCalls_)
        LogInfo(std::string("second analytics service (local): started, crash reports ") +
                (setup.crashReporting ? "on" : "off") + ", messaging " + (setup.messaging ? "on" : "off"));
}

void LoggedSocialService::Init(std::function<void()> initialised,
                               std::function<void(bool gameShown)> gameShown) {
    initialised_ = true;
    gameShown_ = std::move(gameShown);
    if (logCalls_) LogInfo("social service (local): initialised");
    // Called before Init returns, unlike the push service's queued answers, so the state above
    // must be set first.
    if (initialised) initialised();
}

void LoggedSocialService::ActivateApp() {
    // Counted whether or not calls are logged.
    ++activations_;
    if (logCalls_) LogInfo("social service (local): app activation");
}

void LoggedAttributionService::Init() {
    initialised_ = true;
    if (logCalls_) LogInfo("install attribution (local): initialised");
}

}  // namespace numivo
