// The outside services that show no advertisements (two analytics services, a social network,
// an install attribution and push messages), started once at start-up, and the turning of push
// messages into notices. A push may carry a coin gift ("reward") or a come-back greeting
// ("comeback"); it waits in the preference store (push_payload.h) until the title screen is in
// front and is then shown on the notice screen, which pays the gift. The player's push switch is
// mirrored to the push service as the tag "Allow".
//
// Depends on the service interfaces (plugin_services.h, with local back ends as defaults), the
// pending-push record, the settings (push switch), the title, notice and screen registry.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "data/push_switch.h"
#include "platform/object.h"
#include "platform/signal.h"
#include "services/plugin_services.h"

namespace numivo {

struct PluginServices {
    std::unique_ptr<PushService> push;
    std::unique_ptr<AnalyticsService> analytics;
    std::unique_ptr<SessionAnalyticsService> sessionAnalytics;
    std::unique_ptr<SocialService> social;
    std::unique_ptr<AttributionService> attribution;
};

class PluginManager : public Component, public PushSwitch {
public:
    static PluginManager* Instance;

    static constexpr const char* kAllowTag = "Allow";
    static constexpr const char* kComebackEvent = "comeback";
    static constexpr const char* kComebackParameter = "comeback_id";
    static constexpr float kPushServiceDelay = 0.01f;

    // The push service's application id and the second analytics service's key.
    std::string pushApplicationId;
    std::string analyticsKey;
    // ---- bound by the scene assembly
    // Whether the title screen is in front: a push waits for it.
    std::function<bool()> titleInFront;
    // A push is to be shown now: the notice opens over the title with its message and gift.
    Signal<const std::string&, int> noticeDue;
    // Whether local notifications were granted (the reminders know); empty reads as granted.
    std::function<bool()> grantedSource;

    // The back ends; set by the scene before the first frame (missing ones are made local).
    void SetServices(PluginServices services);
    PushService* push() const { return services_.push.get(); }
    AnalyticsService* analytics() const { return services_.analytics.get(); }
    SessionAnalyticsService* sessionAnalytics() const { return services_.sessionAnalytics.get(); }
    SocialService* social() const { return services_.social.get(); }
    AttributionService* attribution() const { return services_.attribution.get(); }

    void Awake() override;
    void Update() override;
    void OnDestroy() override;
    NUMIVO_CALLABLES();

    // Starts the services (once); called by the advertising start-up.
    void Init();
    // Starts the push service; a delayed call once the analytics dependencies are fine.
    void InitPushService();

    // Takes a push (see TakePush in push_payload.h for the rules).
    void ReceivePush(const std::string& logTag, const std::string& message,
                     const nlohmann::json* additionalData);
    void HandleNotificationReceived(const PushNotification& notification);
    void HandleNotificationOpened(const PushNotification& notification);
    // Stores the push and shows it on the notice screen if the title screen is in front; with
    // push messages switched off it is discarded instead. The title screen calls it with the
    // stored values whenever it comes to the front with a push waiting.
    void PushNotificationCoin(int version, const std::string& message, int coin);
    // No push pending (type, message and coin); the version and the id stay.
    void ClearPush();
    // The come-back event, "comeback_id" = "V[version]_id".
    void SendLogEventComback();
    // Sets the tag "Allow" to "true" or "false" (the settings call it when the switch flips).
    void ChangePush(bool bPush) override;
    void TagsReceived(const std::map<std::string, std::string>& tags);
    void PushSubscriptionObserver(const PushSubscriptionChanges& changes);
    void PushPermissionResponse(bool accepted);
    void InitCallback();
    void OnHideGame(bool isGameShown);

    // The pending push, read and written through the preference store on every access.
    std::string PushID() const;
    void SetPushID(const std::string& id);
    int PushVersion() const;
    void SetPushVersion(int version);
    std::string PushType() const;
    void SetPushType(const std::string& type);
    std::string PushMessage() const;
    void SetPushMessage(const std::string& message);
    int PushCoin() const;
    void SetPushCoin(int coin);
    // A push waits to be shown (coins above 0 or a message).
    bool HasPendingPush() const;

    // The comeback_id for the stored version and id.
    std::string ComebackId() const;
    // The analytics dependencies were fine, so analytics and push messages run.
    bool servicesAvailable() const { return available_; }

private:
    bool PushSetting() const;
    bool Granted() const { return grantedSource ? grantedSource() : true; }

    PluginServices services_;
    bool initCalled_ = false;
    bool available_ = false;
};

}  // namespace numivo
