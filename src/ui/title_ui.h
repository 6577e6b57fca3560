// The title screen: the home of the game between plays. It shows the coins and the best score,
// marks the daily-reward button while rewards remain today, and leads to a game, the daily
// reward, the coin shop, the settings, the record screen and a support e-mail (with the support
// panel where no mail program takes it). It also decides when a waiting push message may be
// shown: only while nothing covers it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/object.h"
#include "platform/os.h"
#include "ui/ui_screen.h"

namespace numivo {

class TextLabel;
enum class Opening;

class TitleUI : public UIScreen {
public:
    // Asks whether to leave, with the native panel on the question.
    void BackKey() override;
    static TitleUI* Instance;
    void Awake() override { Instance = this; }
    void Update() override;
    void OnDisable() override {
        titleUIActivate = false;
        supportMailOpening = 0;  // a title left behind shows no panel for it
    }
    void OnDestroy() override {
        if (Instance == this) Instance = nullptr;
    }

    TextLabel* coinTxt = nullptr;
    TextLabel* bestScoreTxt = nullptr;
    GameObject* dailyPs = nullptr;
    const std::string PPKEY_DAILYCOUNT = "dailycount";  // the daily reward screen's keys
    const std::string PPKEY_DAY = "day";
    int count = 0;
    int day = 0;
    static constexpr int kDailyRewards = 3;

    // Set by the services at start-up: the advertising, the mail opener and the push hand-over
    // the screen needs, so it knows nothing of them.
    std::function<void()> showInterstitial;
    // Hands the link to the system and returns a number to follow it with (0: not handed over);
    // urlOpening tells what became of it.
    std::function<std::uint32_t(const std::string&)> openURL;
    std::function<UrlOpening(std::uint32_t)> urlOpening;
    std::function<std::string()> pushID;
    std::function<std::string()> deviceModel;
    std::function<std::string()> deviceOS;
    std::string supportMail;
    // Hands a waiting push message on (version, message, coins); empty until push messages exist.
    std::function<void()> deliverPendingPush;

    void Init();
    void GetTime();
    void Play();
    void Daily();
    void Coin();
    void Setting();
    void Record();
    void CS();
    static std::string EscapeURL(const std::string& url);
    // The support address as the mail link's address, percent-encoded outside its safe letters.
    static std::string EscapeMailAddress(const std::string& address);

    bool TitleUIActivate() const { return titleUIActivate; }
    void TitleUIActivate(bool v);

    // The support mail's address with subject and body, as handed to the mail application.
    std::string SupportMailLink() const;
    // The support mail's text: the device, the player's id and a line to write under.
    std::string SupportMailText() const;

private:
    // Where no mail program took the support mail: the support panel, over the title.
    void ShowSupportPanel(Opening opening);

    bool titleUIActivate = false;
    std::uint32_t supportMailOpening = 0;  // the support mail handed over, while its fate is unknown
};

// The intro screen shown while the game starts; it has no behaviour of its own.
class IntroUI : public UIScreen {};

}  // namespace numivo
