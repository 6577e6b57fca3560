/*
 * Starts the analytics, push, social and attribution back ends once and turns incoming pushes into
 * notices. Awake fills in missing back ends, Init starts them, and the push service follows only
 * when the analytics dependency check succeeds. Received and opened pushes both go through
 * ReceivePush, where TakePush judges the push and PushNotificationCoin stores and shows it. The
 * pending push lives in the preference store rather than in members. Init and Update use the back
 * ends without a null check, so Awake has to run before either.
 */
#include "services/plugin_manager.h"

#include "data/game_setting_manager.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "services/local_push.h"
#include "services/push_payload.h"

namespace numivo {

PluginManager* PluginManager::Instance = nullptr;

// Init schedules InitPushService by its name string, so the name listed here and the one passed to
// Invoke have to stay the same.
const CallTable& PluginManager::Callables() const {
    static const CallTable table(&Component::Callables(), {NUMIVO_BIND(PluginManager, InitPushService)});
    return table;
}

// Replaces the whole set, empty pointers included. Awake fills the gaps, so a set handed over
// after Awake must be complete.
void PluginManager::SetServices(PluginServices services) {
    services_ = std::move(services);
}

void PluginManager::Awake() {
    Instance = this;
    if (!services_.push) services_.push = std::make_unique<LocalPushService>(std::string());
    if (!services_.analytics) services_.analytics = std::make_unique<JsonLinesAnalytics>(std::string());
    if (!services_.sessionAnalytics) services_.sessionAnalytics = std::make_unique<LocalSessionAnalytics>();
    if (!services_.social) services_.social = std::make_unique<LoggedSocialService>();
    if (!services_.attribution) services_.attribution = std::make_unique<LoggedAttributionService>();
}

void PluginManager::OnDestroy() {
    // Only the registered object clears the pointer: if a newer one has already run Awake,
    // destroying the older leaves the newer registered.
    if (Instance == this) Instance = nullptr;
    if (GameSettingManager* settings = GameSettingManager::Instance)
        if (settings->pushSwitch == this) settings->pushSwitch = nullptr;
}

void PluginManager::Update() {
    // Unscaled, because OnHideGame sets the time scale to 0; the back ends still have to deliver
    // their callbacks then.
    float seconds = engine().time().unscaledDeltaTime;
    services_.analytics->Tick(seconds);
    services_.push->Tick(seconds);
}

// ---- start-up ------------------------------------------------------------------------------------

void PluginManager::Init() {
    if (initCalled_) return;
    // Set before any service is touched, so a nested call returns too. It is not reset, so a
    // failed dependency check is not repeated in this run.
    initCalled_ = true;
    // The check answers later (on the service's thread in a real one); its answer only takes the
    // application object and schedules the push service on the main thread.
    services_.analytics->CheckAndFixDependencies([this](const DependencyStatus& status) {
        if (status.available) {
            // SendLogEventComback depends on this flag. After a failed check it stays false and
            // the push service is not scheduled either.
            available_ = true;
            services_.analytics->TakeDefaultApp();
            Invoke("InitPushService", kPushServiceDelay);
        } else {
            LogError("the analytics service's dependencies are not available (" + status.description +
                     "): no analytics and no push messages in this run");
        }
    });
    // Nothing from here on waits for the dependency check: these services start even if it fails.
    SessionAnalyticsSetup session;
    session.apiKey = analyticsKey;
    services_.sessionAnalytics->Start(session);
    // A service that is already up only needs activating; otherwise InitCallback activates it once
    // it reports back.
    if (services_.social->IsInitialized())
        services_.social->ActivateApp();
    else
        services_.social->Init([this] { InitCallback(); }, [this](bool shown) { OnHideGame(shown); });
    // There is no editor build: the attribution always starts.
    services_.attribution->Init();
}

void PluginManager::InitPushService() {
    PushService& push = *services_.push;
    // The handlers are in place before Start, so an event raised from then on finds its receiver.
    push.callbacks.received = [this](const PushNotification& n) { HandleNotificationReceived(n); };
    push.callbacks.opened = [this](const PushNotification& n) { HandleNotificationOpened(n); };
    push.callbacks.subscriptionChanged = [this](const PushSubscriptionChanges& c) {
        PushSubscriptionObserver(c);
    };
    PushSetup setup;
    setup.applicationId = pushApplicationId;
    setup.autoPrompt = false;
    setup.inAppLaunchURL = false;
    // The game shows a push that arrives while it is in front itself, on the notice screen.
    setup.inFocusDisplay = PushInFocusDisplay::None;
    push.Start(setup);
    // autoPrompt is off, so this call is what asks the player.
    push.PromptForPushNotifications([this](bool accepted) { PushPermissionResponse(accepted); });
    push.GetTags([this](const std::map<std::string, std::string>& tags) { TagsReceived(tags); });
}

void PluginManager::InitCallback() {
    if (services_.social->IsInitialized()) services_.social->ActivateApp();
}

void PluginManager::OnHideGame(bool isGameShown) {
    engine().time().timeScale = isGameShown ? 1.0f : 0.0f;
}

// The answer itself is not used: PushSubscriptionObserver sets the subscription from Granted().
void PluginManager::PushPermissionResponse(bool) {}

// ---- pushes --------------------------------------------------------------------------------------

void PluginManager::HandleNotificationReceived(const PushNotification& notification) {
    // A push without data is passed on as null, which reads as a push with no type and so is not
    // shown.
    ReceivePush("push received", notification.body,
                notification.additionalData ? &*notification.additionalData : nullptr);
}

void PluginManager::HandleNotificationOpened(const PushNotification& notification) {
    ReceivePush("push opened", notification.body,
                notification.additionalData ? &*notification.additionalData : nullptr);
}

void PluginManager::ReceivePush(const std::string& logTag, const std::string& message,
                                const nlohmann::json* additionalData) {
    PushRecord record(engine().prefs());
    // For a push to be shown, TakePush stores only the type; the version, message and coin are
    // stored by PushNotificationCoin below. Both calls are needed for a complete record.
    PushTaken taken = TakePush(record, message, additionalData);
    switch (taken.outcome) {
        case PushTaken::Outcome::Dropped:
            // Malformed input is a warning; a repeated version or a push already waiting is
            // ordinary and logged as information.
            Log(taken.badInput ? LogLevel::Warning : LogLevel::Info, logTag + ": dropped, " + taken.why);
            return;
        case PushTaken::Outcome::Cleared:
            LogInfo(logTag + ": nothing to show, " + taken.why + "; the pending push is cleared");
            return;
        case PushTaken::Outcome::Show:
            LogInfo(logTag + ": " + record.PushType() + " push taken");
            PushNotificationCoin(taken.version, message, taken.coin);
            return;
    }
}

void PluginManager::PushNotificationCoin(int version, const std::string& message, int coin) {
    // Stored before the early returns, so the push survives while the title screen is away. The
    // title screen later passes the stored values back in, and writing them again changes nothing.
    SetPushVersion(version);
    SetPushMessage(message);
    SetPushCoin(coin);
    if (!titleInFront || !titleInFront()) return;  // waits for the title screen
    if (!PushSetting()) {
        // Switched off: the push is let go rather than kept for later.
        SetPushMessage("");
        // The version is kept, so a come-back push let go here is not taken again when it arrives
        // with the same version.
        SetPushCoin(0);
        return;
    }
    if (!noticeDue.connected()) {
        LogWarning("there is no notice screen: the push stays pending");
        return;
    }
    // The notice screen sends the come-back event and clears the pending push itself.
    noticeDue.Emit(PushMessage(), PushCoin());
}

void PluginManager::ClearPush() {
    PushRecord(engine().prefs()).Clear();
}

std::string PluginManager::ComebackId() const {
    // Version 3 with the id "abc" gives "V[3]_abc".
    return "V[" + std::to_string(PushVersion()) + "]_" + PushID();
}

void PluginManager::SendLogEventComback() {
    if (!available_) {
        LogWarning("the come-back event is not sent: analytics is not available in this run");
        return;
    }
    // The id is built from the stored version and push id, which ClearPush leaves alone, so the
    // event can be sent before or after clearing.
    services_.analytics->LogEvent(kComebackEvent, {{kComebackParameter, ComebackId()}});
}

// ---- the push switch and the subscription --------------------------------------------------------

bool PluginManager::PushSetting() const {
    GameSettingManager* settings = GameSettingManager::Instance;
    // Without a settings object, push messages count as switched on.
    return settings ? settings->push : true;
}

void PluginManager::ChangePush(bool bPush) {
    if (!services_.push->started()) {
        // The tag is put right from the local setting when the push service starts.
        LogInfo("the push service is not running: the push switch is sent when it starts");
        return;
    }
    services_.push->SendTag(kAllowTag, bPush ? "true" : "false");
}

void PluginManager::TagsReceived(const std::map<std::string, std::string>& tags) {
    auto it = tags.find(kAllowTag);
    // An installation without the tag is left without it until the switch is flipped.
    if (it == tags.end()) return;
    bool setting = PushSetting();
    // The local setting wins. With the tag "false" and the switch on, the two differ and "true" is
    // sent; when they agree nothing is sent. Any text other than "true" counts as off.
    if ((it->second == "true") != setting) ChangePush(setting);
}

void PluginManager::PushSubscriptionObserver(const PushSubscriptionChanges& changes) {
    // Not registered yet: returning here keeps the stored id from being overwritten with an empty
    // one.
    if (changes.to.userId.empty()) return;
    SetPushID(changes.to.userId);
    bool granted = Granted();
    // Sent only on a difference, so a following report that agrees with Granted() does not set off
    // another request.
    if (changes.to.subscribed != granted) services_.push->SetSubscription(granted);
}

// ---- the pending push ----------------------------------------------------------------------------

std::string PluginManager::PushID() const {
    // Each accessor here and below wraps the preferences in a new record and caches nothing, so a
    // change made through ReceivePush's own record is seen at once.
    return PushRecord(engine().prefs()).PushID();
}
void PluginManager::SetPushID(const std::string& id) {
    PushRecord(engine().prefs()).SetPushID(id);
}
int PluginManager::PushVersion() const {
    return PushRecord(engine().prefs()).PushVersion();
}
void PluginManager::SetPushVersion(int version) {
    PushRecord(engine().prefs()).SetPushVersion(version);
}
std::string PluginManager::PushType() const {
    return PushRecord(engine().prefs()).PushType();
}
void PluginManager::SetPushType(const std::string& type) {
    PushRecord(engine().prefs()).SetPushType(type);
}
std::string PluginManager::PushMessage() const {
    return PushRecord(engine().prefs()).PushMessage();
}
void PluginManager::SetPushMessage(const std::string& message) {
    PushRecord(engine().prefs()).SetPushMessage(message);
}
int PluginManager::PushCoin() const {
    return PushRecord(engine().prefs()).PushCoin();
}
void PluginManager::SetPushCoin(int coin) {
    PushRecord(engine().prefs()).SetPushCoin(coin);
}
bool PluginManager::HasPendingPush() const {
    return PushRecord(engine().prefs()).HasPending();
}

}  // namespace numivo
