// Start-up from the intro, the title screen and the back key, played through the real scene.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../core/board_fixture.h"
#include "data/game_data_manager.h"
#include "platform/audio.h"
#include "platform/os.h"
#include "platform/ui.h"
#include "services/ads_manager.h"
#include "feedback/sound_manager.h"
#include "ui/support_ui.h"
#include "ui/title_ui.h"
#include "ui/ui_manager.h"

namespace numivo::testing {
namespace {

using Screens = std::vector<std::string>;

// A fresh boot on a store past the tutorial (or a new player's empty one), stopped at the intro.
class StartUp : public GameFixture {
protected:
    void BootPlayer(bool pastTutorial, LocalDateTime clock = {2026, 12, 22, 12, 0, 0}) {
        auto store = std::make_unique<MemoryPreferenceStore>();
        if (pastTutorial) store->SetString("tutorial", "True");
        for (const auto& [key, value] : stored) store->SetInt(key, value);
        GameAppConfig config = DefaultConfig();
        config.clockStart = clock;
        Boot(std::move(store), config);
        ui = UIManager::Instance;
        Run("frames 1");
    }
    static bool Open(const GameObject* go) { return go && go->activeSelf(); }
    RecordingOsServices& Os() { return static_cast<RecordingOsServices&>(app->engine().os()); }

    std::vector<std::pair<std::string, int>> stored;
    UIManager* ui = nullptr;
};

TEST_F(StartUp, TheIntroGivesWayToTheTitleASecondAfterTheServicesAreUp) {
    BootPlayer(true);
    EXPECT_EQ(ui->openScreens(), Screens{"IntroUI"});
    EXPECT_FALSE(Open(ui->titleUI));
    EXPECT_FALSE(Open(ui->gameUI));
    EXPECT_FALSE(Open(ui->backParticle));
    Run("key back");  // the intro has no back action
    EXPECT_EQ(ui->openScreens(), Screens{"IntroUI"});

    // The local advertising service is up at once; the intro stays one second more.
    Run("frames 1");
    ASSERT_TRUE(AdsManager::Instance->startUpDone());
    Run("wait 0.9");
    EXPECT_EQ(ui->openScreens(), Screens{"IntroUI"});
    Run("wait 0.2");
    EXPECT_EQ(ui->openScreens(), Screens{"TitleUI"});
    EXPECT_TRUE(Open(ui->backParticle));
    EXPECT_TRUE(TitleUI::Instance->TitleUIActivate());
    EXPECT_EQ(TitleUI::Instance->coinTxt->text, "100");
    EXPECT_EQ(TitleUI::Instance->bestScoreTxt->text, "0");
    EXPECT_TRUE(SoundManager::Instance->bgmSource->isPlaying());
}

TEST_F(StartUp, ANewPlayerGoesStraightIntoTheTutorialWhereBackDoesNothing) {
    BootPlayer(false);
    PassIntro();
    EXPECT_FALSE(Open(ui->titleUI));
    EXPECT_EQ(ui->openScreens(), Screens{"GameUI"});
    EXPECT_TRUE(GameManager::Instance->tutorialPlay);
    EXPECT_TRUE(SoundManager::Instance->bgmSource->isPlaying());
    GameManager::Instance->m_State = GameState::SHOOT;
    Run("key back");
    EXPECT_EQ(ui->openScreens(), Screens{"GameUI"});
    EXPECT_EQ(GameManager::Instance->m_State, GameState::SHOOT);
}

// The daily marker follows the rewards taken on the local day ("day" counts days since 1970).
TEST_F(StartUp, TheDailyMarkerFollowsTodaysRewards) {
    const int today = static_cast<int>(LocalDateTime{2026, 12, 22, 12, 0, 0}.LocalDayNumber());
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, int>> stored;
        int count, day;
        bool marker;
    };
    for (const Case& c : {
             Case{"first start", {}, 0, today, true},
             Case{"two taken today", {{"day", today}, {"dailycount", 2}}, 2, today, true},
             Case{"three taken today", {{"day", today}, {"dailycount", 3}}, 3, today, false},
             Case{"three taken yesterday", {{"day", today - 1}, {"dailycount", 3}}, 0, today, true},
             Case{"clock set back a day", {{"day", today + 1}, {"dailycount", 3}}, 3, today + 1, false},
         }) {
        SCOPED_TRACE(c.what);
        stored = c.stored;
        BootPlayer(true);
        PassIntro();
        TitleUI* title = TitleUI::Instance;
        EXPECT_EQ(title->count, c.count);
        EXPECT_EQ(title->day, c.day);
        EXPECT_EQ(title->dailyPs->activeSelf(), c.marker);
        EXPECT_EQ(app->prefs().GetInt("day", -1), c.day);
        EXPECT_EQ(app->prefs().GetInt("dailycount", -1), c.count);
    }
}

TEST_F(StartUp, PlayShowsAnInterstitialAtMostOnceEvery180SecondsOfGameTime) {
    BootPlayer(true);
    PassIntro();
    Run("wait 0.5");  // the advertisements have loaded
    GameManager* gm = GameManager::Instance;
    Run("press TitleUI/Play");
    EXPECT_EQ(app->engine().time().timeScale, 0) << "the interstitial shows";
    EXPECT_FALSE(gm->b_ShowAd);
    EXPECT_TRUE(Open(ui->boostUI)) << "and the game waits behind it";
    Run("wait 30");  // standing time while it shows does not count
    Run("ad close\nframes 2\npress BoostUI/Play\nframes 2\npress GameUI/Pause\npress PauseUI/Home");
    ASSERT_TRUE(Open(ui->titleUI));

    Run("wait 170");
    Run("press TitleUI/Play");
    EXPECT_EQ(app->engine().time().timeScale, 1) << "within the period: straight into the game";
    // The game left for the title comes back waiting for a tap.
    Run("press ContinueUI\npress GameUI/Pause\npress PauseUI/Home\nwait 12\npress TitleUI/Play");
    EXPECT_EQ(app->engine().time().timeScale, 0) << "the period is over";
}

TEST_F(StartUp, SupportMailCarriesTheSubjectAndTheDeviceUnchanged) {
    BootPlayer(true);
    Os().deviceModel = "Pixel 9 Pro+";
    Os().operatingSystem = "Android 15 / API-35";
    PassIntro();
    Run("press TitleUI/CS");
    ASSERT_FALSE(Os().openedUrls.empty());
    const std::string rule =
        "%3D%3D%3D%3D%3D%3D%3D%3D%3D%3D%3D%3D%3D%3D%3D%3D%3D%3D%3D%3D%3D%3D%3D%3D%3D%3D%3D"
        "%3D%3D%3D%3D%3D%3D%3D%3D%3D%3D%3D%3D%3D%3D%3D%3D%3D%3D%3D%3D%3D%3D";
    EXPECT_EQ(
        Os().openedUrls.back(),
        "mailto:support@numivo.example.org?subject=%5BNumivo%5D&body=" + rule +
            "%0ADevice%20Model%20%3A%20Pixel%209%20Pro%2B%0ADevice%20OS%20%3A%20Android%2015%20%2F%20API-35"
            "%0AId%3A%20%0A" +
            rule + "%0APlease%20fill%20in%20the%20content%20here.%0A");
}

// The address of the support mail is the link's address only: whatever it holds, nothing in it
// starts the link's headers (a second recipient, a blind copy).
TEST_F(StartUp, TheSupportAddressIsEncodedSoItCannotAddHeadersToTheMail) {
    BootPlayer(true);
    PassIntro();
    struct Case {
        const char* address;
        const char* link;
    };
    for (const Case& c :
         {Case{"support@numivo.example.org", "mailto:support@numivo.example.org?subject="},
          Case{"first.last+cs@example.org", "mailto:first.last+cs@example.org?subject="},
          Case{"o'brien/cs@example.org", "mailto:o%27brien%2Fcs@example.org?subject="},
          Case{"help@example.org?cc=x@example.net&bcc=y@example.net",
               "mailto:help@example.org%3Fcc%3Dx@example.net%26bcc%3Dy@example.net?subject="},
          Case{"help@example.org\r\nBcc: y", "mailto:help@example.org%0D%0ABcc%3A%20y?subject="},
          Case{"", "mailto:?subject="}}) {
        SCOPED_TRACE(c.address);
        TitleUI::Instance->supportMail = c.address;
        ::testing::internal::CaptureStderr();
        Run("press TitleUI/CS");
        ::testing::internal::GetCapturedStderr();
        ASSERT_FALSE(Os().openedUrls.empty());
        const std::string& link = Os().openedUrls.back();
        EXPECT_EQ(link.substr(0, std::string(c.link).size()), c.link);
        EXPECT_EQ(link.find('&'), link.find("&body=")) << "one & only, before the body: " << link;
    }
}

// Where no mail program takes the support mail, the panel gives the address and the mail's text,
// which is on the clipboard too; where one takes it, nothing covers the title.
TEST_F(StartUp, SupportPanelShowsOnlyWhereNothingTakesTheMail) {
    for (bool nothingHandles : {false, true}) {
        SCOPED_TRACE(nothingHandles ? "no mail program" : "a mail program");
        BootPlayer(true);
        Os().deviceModel = "Pixel 9";
        Os().nothingHandlesUrls = nothingHandles;
        PassIntro();
        Run("press TitleUI/CS\nframes 1");
        ASSERT_EQ(Os().openedUrls.size(), 1u) << "the mail goes to the system first";
        GameObject* panel = app->engine().Find("Canvas/SupportUI");
        ASSERT_NE(panel, nullptr);
        if (!nothingHandles) {
            EXPECT_FALSE(Open(panel));
            EXPECT_EQ(ui->openScreens(), Screens{"TitleUI"});
            EXPECT_TRUE(Os().clipboard.empty());
            continue;
        }
        ASSERT_TRUE(Open(panel));
        EXPECT_EQ(ui->Peek(), "SupportUI");
        EXPECT_EQ(SupportUI::Instance->addressTxt->text, "support@numivo.example.org");
        EXPECT_EQ(Os().clipboard, TitleUI::Instance->SupportMailText());
        EXPECT_NE(Os().clipboard.find("Device Model : Pixel 9\n"), std::string::npos) << Os().clipboard;
        EXPECT_EQ(SupportUI::Instance->mailTxt->text + "\n", Os().clipboard);
        EXPECT_FALSE(TitleUI::Instance->TitleUIActivate()) << "no push message over the panel";
        Run("press TitleUI/Play");  // covered: the panel takes the touch
        EXPECT_EQ(ui->Peek(), "SupportUI");

        Run("key back");
        EXPECT_FALSE(Open(panel));
        EXPECT_EQ(ui->openScreens(), Screens{"TitleUI"});
        EXPECT_TRUE(TitleUI::Instance->TitleUIActivate());
        Run("press TitleUI/CS\nframes 1\nwait 0.5\npress SupportUI/Close");  // it came by itself: its button comes in
        EXPECT_FALSE(Open(panel));
        EXPECT_EQ(ui->openScreens(), Screens{"TitleUI"});
        EXPECT_EQ(Os().openedUrls.size(), 2u);
    }
}

// The system answers some frames after the mail is handed over: the panel waits for a "no", and
// a title left before the answer shows none.
TEST_F(StartUp, SupportPanelWaitsForTheSystemsAnswer) {
    BootPlayer(true);
    PassIntro();
    UrlOpening answer = UrlOpening::Pending;
    TitleUI::Instance->urlOpening = [&answer](std::uint32_t) { return answer; };
    GameObject* panel = app->engine().Find("Canvas/SupportUI");
    ASSERT_NE(panel, nullptr);
    Run("press TitleUI/CS\nframes 5");
    EXPECT_FALSE(Open(panel)) << "still looking for a mail program";
    answer = UrlOpening::NotHandled;
    Run("frames 1");
    EXPECT_TRUE(Open(panel));
    Run("key back");

    answer = UrlOpening::Pending;
    Run("press TitleUI/CS\npress TitleUI/Setting");
    ASSERT_EQ(ui->Peek(), "SettingUI");
    answer = UrlOpening::NotHandled;
    Run("frames 2\nkey back\nframes 2");
    EXPECT_EQ(ui->openScreens(), Screens{"TitleUI"});
    EXPECT_FALSE(Open(panel));

    answer = UrlOpening::Opened;
    Run("press TitleUI/CS\nframes 2");
    EXPECT_FALSE(Open(panel));
}

TEST(EscapeURL, SpacesBecomePercentTwentyAndEveryReservedByteIsEncoded) {
    struct Case {
        const char* in;
        const char* out;
    };
    for (const Case& c : {Case{"a b", "a%20b"}, Case{"a+b", "a%2Bb"}, Case{"[Numivo]", "%5BNumivo%5D"},
                          Case{"\xC3\xA9t\xC3\xA9", "%C3%A9t%C3%A9"}, Case{"x&y=z?\n", "x%26y%3Dz%3F%0A"},
                          Case{"A-z_0.9*", "A-z_0.9*"}, Case{"", ""}})
        EXPECT_EQ(TitleUI::EscapeURL(c.in), c.out) << c.in;
}

TEST_F(StartUp, ScreensOverTheTitleCoverItUntilTheyClose) {
    BootPlayer(true);
    PassIntro();
    TitleUI* title = TitleUI::Instance;
    int deliveries = 0;
    title->deliverPendingPush = [&] { ++deliveries; };
    GameObject* icon = app->engine().Find("Canvas/TitleUI/Record/Icon");
    ASSERT_NE(icon, nullptr);
    const Vec2 rest = icon->transform().anchoredPosition();
    Run("press TitleUI/Record");
    EXPECT_EQ(icon->transform().anchoredPosition(), rest) << "the icon sank while held and rose again";
    EXPECT_EQ(ui->Peek(), "RecordUI");
    EXPECT_FALSE(title->TitleUIActivate());
    Run("key back");
    EXPECT_EQ(ui->Peek(), "TitleUI");
    EXPECT_TRUE(title->TitleUIActivate());
    EXPECT_EQ(deliveries, 1) << "a waiting message may show now";

    Run("press TitleUI/Coin");
    EXPECT_EQ(ui->Peek(), "CoinShopUI");
    EXPECT_FALSE(title->TitleUIActivate());
    Run("press TitleUI/Play");  // covered: the shop takes the touch
    EXPECT_EQ(ui->Peek(), "CoinShopUI");
    Run("key back");
    EXPECT_TRUE(title->TitleUIActivate());
    EXPECT_EQ(deliveries, 2);

    Run("press TitleUI/Play\nad close\nframes 2");
    EXPECT_FALSE(Open(ui->titleUI));
    EXPECT_FALSE(title->TitleUIActivate()) << "hidden with the game";
}

// The back key on each screen of a game acts like that screen's close button.
class BackKeyInGame : public BoardFixture {
protected:
    void SetUp() override {
        BoardFixture::SetUp();
        ui = UIManager::Instance;
        gm->m_State = GameState::SHOOT;
        gm->b_ShowAd = false;  // no interstitial on the result screen
    }
    static bool Open(const GameObject* go) { return go && go->activeSelf(); }
    UIManager* ui = nullptr;
};

TEST_F(BackKeyInGame, ReopeningAListedScreenKeepsItsPlaceAndTheOverlayIgnoresBack) {
    Run("press GameUI/Pause");
    EXPECT_EQ(ui->openScreens(), (Screens{"GameUI", "PauseUI"}));
    UIExtension::ActivateUI(ui->gameUI);
    EXPECT_EQ(ui->Peek(), "PauseUI");
    Run("key back");
    EXPECT_EQ(ui->Peek(), "ContinueUI");
    Run("key back\nkey back");
    EXPECT_EQ(ui->Peek(), "ContinueUI") << "only a tap resumes";
    EXPECT_EQ(gm->m_State, GameState::PAUSE);
    Run("press ContinueUI");
    EXPECT_EQ(ui->Peek(), "GameUI");
    EXPECT_EQ(gm->m_State, GameState::SHOOT);
}

TEST_F(BackKeyInGame, ClosesEachScreenOfAGame) {
    SetBoard(Picture(
        {"2 4 8 16 32", ". . . . .", ". . . . .", ". . . . .", ". . . . .", ". . . . .", ". . . . ."}));
    // The record screen and the item banner give the game back through a tap.
    Run("press GameUI/Record\nkey back");
    EXPECT_FALSE(Open(ui->recordUI));
    EXPECT_EQ(ui->Peek(), "ContinueUI");
    Run("press ContinueUI\npress GameUI/Hammer");
    EXPECT_EQ(ui->Peek(), "ItemInfoUI");
    Run("key back");
    EXPECT_FALSE(Open(ui->itemInfoUI));
    EXPECT_EQ(ui->Peek(), "ContinueUI");

    // The picker closes alone; the banner stays for another block.
    Run("press ContinueUI\npress GameUI/Number\ntap-cell 32");
    EXPECT_EQ(ui->Peek(), "NumberSelectUI");
    Run("key back");
    EXPECT_FALSE(Open(ui->numberSelectUI));
    EXPECT_EQ(ui->Peek(), "ItemInfoUI");
    Run("key back\npress ContinueUI");

    // A lost game: back declines the revive, then leaves the result for the title.
    gm->EndGame();
    Run("wait 0.6");
    ASSERT_EQ(ui->Peek(), "ReviveUI");
    Run("key back");
    EXPECT_EQ(ui->Peek(), "ResultUI");
    Run("key back");
    EXPECT_EQ(ui->openScreens(), Screens{"TitleUI"});
}

}  // namespace
}  // namespace numivo::testing
