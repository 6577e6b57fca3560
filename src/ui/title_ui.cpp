#include "ui/title_ui.h"

#include <cstdio>

#include "core/game_manager.h"
#include "data/game_data_manager.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/os.h"
#include "platform/prefs.h"
#include "platform/ui.h"
#include "feedback/sound_manager.h"
#include "ui/coin_shop_ui.h"
#include "ui/daily_ui.h"
#include "ui/record_ui.h"
#include "ui/setting_ui.h"
#include "ui/support_ui.h"
#include "ui/ui_manager.h"

namespace numivo {

TitleUI* TitleUI::Instance = nullptr;

namespace {

void Click() {
    if (SoundManager::Instance) SoundManager::Instance->SfxPlay("Button Click");
}

void SetText(TextLabel* label, const std::string& text) {
    if (label) label->text = text;
}

}  // namespace

void TitleUI::Init() {
    GetTime();
    if (GameDataManager* data = GameDataManager::Instance) {
        SetText(coinTxt, data->gameData.coin.ToString());
        SetText(bestScoreTxt, data->gameData.bestScore.ToString());
    }
    if (dailyPs) dailyPs->SetActive(count < kDailyRewards);
    TitleUIActivate(true);
}

void TitleUI::GetTime() {
    const DailyCount d = ReadDailyCount(engine());
    count = d.count;
    day = d.day;
}

void TitleUI::TitleUIActivate(bool v) {
    titleUIActivate = v;
    if (v && deliverPendingPush) deliverPendingPush();
}

void TitleUI::Play() {
    GameManager* gm = GameManager::Instance;
    if (gm && gm->b_ShowAd) {
        if (showInterstitial) showInterstitial();
        gm->ShowAdDelay();
    }
    if (SoundManager::Instance) SoundManager::Instance->SfxPlay("Button Play");
    if (gm) gm->GameStart();
}

void TitleUI::Daily() {
    UIManager* ui = UIManager::Instance;
    // Without its screen the button would only close the title: it stays where it is.
    if (!ui || !ui->dailyUI) return;
    Click();
    UIExtension::DeactivateUI(ui->titleUI);
    UIExtension::ActivateUI(ui->dailyUI);
    if (DailyUI::Instance) DailyUI::Instance->Init();
}

void TitleUI::Coin() {
    UIManager* ui = UIManager::Instance;
    if (!ui || !ui->coinShopUI) return;
    Click();
    UIExtension::ActivateUI(ui->coinShopUI);
    if (CoinShopUI::Instance) CoinShopUI::Instance->Init();
    titleUIActivate = false;
}

void TitleUI::Setting() {
    UIManager* ui = UIManager::Instance;
    if (!ui || !ui->settingUI) return;
    Click();
    UIExtension::DeactivateUI(ui->titleUI);
    UIExtension::ActivateUI(ui->settingUI);
    if (SettingUI::Instance) SettingUI::Instance->Init();
}

void TitleUI::Record() {
    UIManager* ui = UIManager::Instance;
    if (!ui || !ui->recordUI) return;
    Click();
    UIExtension::ActivateUI(ui->recordUI);
    if (RecordUI::Instance) RecordUI::Instance->Init();
    titleUIActivate = false;
}

std::string TitleUI::SupportMailText() const {
    const std::string rule(49, '=');
    std::string body = rule + "\n";
    body += "Device Model : " + (deviceModel ? deviceModel() : std::string()) + "\n";
    body += "Device OS : " + (deviceOS ? deviceOS() : std::string()) + "\n";
    body += "Id: " + (pushID ? pushID() : std::string()) + "\n";
    body += rule + "\n";
    body += "Please fill in the content here.\n";
    return body;
}

std::string TitleUI::SupportMailLink() const {
    return "mailto:" + EscapeMailAddress(supportMail) + "?subject=" + EscapeURL("[Numivo]") +
           "&body=" + EscapeURL(SupportMailText());
}

void TitleUI::BackKey() {
    UIManager* ui = UIManager::Instance;
    if (!ui || !ui->exitUI) return;
    UIExtension::DeactivateUI(ui->titleUI);
    UIExtension::ActivateUI(ui->exitUI);
    ui->MoveNativeAdPanel(ui->exitUI);
}

void TitleUI::CS() {
    Click();
    if (supportMail.empty()) LogWarning("no support mailbox is configured: the mail has no address");
    const std::string link = SupportMailLink();
    if (!openURL) return;
    supportMailOpening = openURL(link);
    if (supportMailOpening == 0) ShowSupportPanel(Opening::ByPlayer);
}

void TitleUI::Update() {
    if (supportMailOpening == 0) return;
    // The system answers some frames later, once it has looked for a mail program.
    const UrlOpening state = urlOpening ? urlOpening(supportMailOpening) : UrlOpening::Opened;
    if (state == UrlOpening::Pending) return;
    supportMailOpening = 0;
    // The answer comes a moment after the tap: the panel then opens by itself.
    if (state == UrlOpening::NotHandled) ShowSupportPanel(Opening::ByItself);
}

void TitleUI::ShowSupportPanel(Opening opening) {
    SupportUI* panel = SupportUI::Instance;
    if (!panel) {
        LogWarning("no mail program took the support mail; it goes to " + supportMail);
        return;
    }
    UIExtension::ActivateUI(panel->gameObject(), opening);
    panel->Init(supportMail, SupportMailText());
    titleUIActivate = false;
}

std::string TitleUI::EscapeMailAddress(const std::string& address) {
    // Whatever the address holds, it stays the link's address: a "?" or "&" in it must never start
    // headers of the link (cc, bcc), so everything but letters, digits and ".-_+@" is encoded.
    std::string out;
    out.reserve(address.size() * 3);
    for (unsigned char c : address) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
            c == '-' || c == '_' || c == '+' || c == '@') {
            out += static_cast<char>(c);
        } else {
            char buf[4];
            std::snprintf(buf, sizeof buf, "%%%02X", c);
            out += buf;
        }
    }
    return out;
}

std::string TitleUI::EscapeURL(const std::string& url) {
    // A form value: letters, digits and "-_.*" stay, a space becomes "+", every other byte of the
    // UTF-8 text is percent-encoded. Mail applications read "+" literally, so spaces then go out
    // as "%20" (a "+" of the text was already encoded as "%2B").
    std::string out;
    out.reserve(url.size() * 3);
    for (unsigned char c : url) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
            c == '_' || c == '.' || c == '*') {
            out += static_cast<char>(c);
        } else if (c == ' ') {
            out += "%20";
        } else {
            char buf[4];
            std::snprintf(buf, sizeof buf, "%%%02X", c);
            out += buf;
        }
    }
    return out;
}

}  // namespace numivo
