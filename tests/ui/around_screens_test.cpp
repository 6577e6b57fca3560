// The screens around the title: the daily reward, the notice, settings, the rate prompt and the
// leave question, played through the real scene from the title.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../core/board_fixture.h"
#include "data/game_data_manager.h"
#include "data/game_setting_manager.h"
#include "platform/audio.h"
#include "platform/os.h"
#include "platform/sprite.h"
#include "platform/ui.h"
#include "feedback/item_moving.h"
#include "feedback/sound_manager.h"
#include "ui/daily_ui.h"
#include "ui/notice_ui.h"
#include "ui/result_ui.h"
#include "ui/setting_ui.h"
#include "ui/title_ui.h"
#include "ui/ui_manager.h"

namespace numivo::testing {
namespace {

using Screens = std::vector<std::string>;

// On the title of a player past the tutorial, with the test advertisements loaded.
class AroundTitle : public GameFixture {
protected:
    // Boots with the default clock and an empty list of stored values. A test that needs others
    // fills the list and calls Start again, which boots afresh.
    void SetUp() override { Start(); }
    // The order matters: the store is filled before Boot so that the game starts with those
    // values, and the manager pointers are taken after it because they belong to the newly booted
    // scene. The sounds are cleared last, so Played answers only for what the test itself causes.
    void Start(LocalDateTime clock = {2026, 12, 22, 12, 0, 0}) {
        auto store = std::make_unique<MemoryPreferenceStore>();
        store->SetString("tutorial", "True");
        for (const auto& [key, value] : stored) store->SetInt(key, value);
        GameAppConfig config = DefaultConfig();
        config.clockStart = clock;
        Boot(std::move(store), config);
        ui = UIManager::Instance;
        data = GameDataManager::Instance;
        SoundManager::Instance->onPlayed = [this](const std::string& name) { sounds.push_back(name); };
        PassIntro();
        Run("wait 0.5");
        sounds.clear();
    }
    static bool Open(const GameObject* go) { return go && go->activeSelf(); }
    // An unchecked cast: it relies on the fixture booting with the recording services.
    RecordingOsServices& Os() { return static_cast<RecordingOsServices&>(app->engine().os()); }
    // Gives -1 for a key that was never written, which keeps it apart from a stored 0.
    int Stored(const char* key) { return app->prefs().GetInt(key, -1); }
    bool Played(const std::string& name) const {
        for (const auto& s : sounds)
            if (s == name) return true;
        return false;
    }

    // Read only by Start, before booting. Changing it does nothing to a scene that is already
    // running.
    std::vector<std::pair<std::string, int>> stored;
    std::vector<std::string> sounds;
    UIManager* ui = nullptr;
    GameDataManager* data = nullptr;
};

// The day number of the default clock's date, in the form the game keeps under "day". The
// following date is one higher.
const int kToday = static_cast<int>(LocalDateTime{2026, 12, 22, 0, 0, 0}.LocalDayNumber());

TEST_F(AroundTitle, ThreeVideosADayPayHammerChangerAndCoinsThenTheCountdownShows) {
    Run("press TitleUI/Daily");
    ASSERT_EQ(ui->openScreens(), Screens{"DailyUI"});
    DailyUI* daily = DailyUI::Instance;
    EXPECT_EQ(Stored("day"), kToday);
    EXPECT_EQ(Stored("dailycount"), 0);
    EXPECT_FLOAT_EQ(daily->slider->fillAmount, 0);

    // One video and what must hold after it. The amounts are totals above the starting stock, not
    // the gain of that step: the second row still has hammer 1 from the first video and adds
    // changer 1.
    struct Step {
        const char* button;
        int hammer, changer, coin;
        float fill;
        const char* left;  // on the one-more offer; null: the countdown instead
    };
    // Taken before the first video, so the checks do not depend on what a new player is given.
    const int hammer = data->gameData.hammer.GetInt(), changer = data->gameData.changer.GetInt(),
              coin = data->gameData.coin.GetInt();
    for (const Step& s :
         {Step{"DailyUI/AdBtn", 1, 0, 0, 0.33f, "2"}, Step{"OneMoreUI/AdBtn", 1, 1, 0, 0.66f, "1"},
          Step{"OneMoreUI/AdBtn", 1, 1, 200, 1.0f, nullptr}}) {
        SCOPED_TRACE(s.fill);
        // Two frames bring the advertisement up before it is finished, and three more let the
        // reward be paid and the prize screen open.
        Run(std::string("press ") + s.button + "\nframes 2\nad finish\nframes 3");
        EXPECT_EQ(ui->Peek(), "DailyGetUI");
        EXPECT_FALSE(Open(ui->oneMoreUI));
        EXPECT_TRUE(Played("Reward"));
        EXPECT_EQ(data->gameData.hammer.GetInt(), hammer + s.hammer);
        EXPECT_EQ(data->gameData.changer.GetInt(), changer + s.changer);
        EXPECT_EQ(data->gameData.coin.GetInt(), coin + s.coin);
        // Holds in all three rounds. In the third the data already has 200 more while the label
        // still shows the old total.
        EXPECT_EQ(daily->coinTxt->text, std::to_string(coin))
            << "the coins fly in once the prize is put away";
        EXPECT_FLOAT_EQ(daily->slider->fillAmount, s.fill);
        Run("wait 1.1");  // the prize has grown in, and the next video has loaded
        // The prize picture ends at 1.2 times the icon's width, with half a unit allowed for the
        // animation's last step.
        EXPECT_NEAR(daily->rewardImgRectTran->transform().sizeDelta().x, daily->iconSize.x * 1.2f, 0.5f);
        Run("press DailyGetUI/NextBtn");
        // After the first and second video putting the prize away leads to another offer, with 2
        // and then 1 left. After the third there is none, so the daily screen returns with the
        // timer in place of the button.
        if (s.left) {
            EXPECT_EQ(ui->Peek(), "OneMoreUI");
            EXPECT_EQ(daily->countTxt->text, s.left);
        } else {
            EXPECT_EQ(ui->Peek(), "DailyUI");
            EXPECT_TRUE(Open(daily->timer));
            EXPECT_FALSE(Open(daily->adBtn));
        }
    }
    Run("wait 1.1");  // the coin prize's flight
    // Only now does the label catch up with the data.
    EXPECT_EQ(daily->coinTxt->text, data->gameData.coin.ToString());
    EXPECT_EQ(Stored("dailycount"), 3);
    Run("key back");
    EXPECT_EQ(ui->openScreens(), Screens{"TitleUI"});
    EXPECT_FALSE(TitleUI::Instance->dailyPs->activeSelf()) << "nothing left today";
}

TEST_F(AroundTitle, AVideoClosedEarlyOrDeclinedPaysNothing) {
    // Closing early uses up none of the day's three videos: both the count in memory and the
    // stored one stay 0.
    Run("press TitleUI/Daily\npress DailyUI/AdBtn\nframes 2\nad close\nframes 3");
    EXPECT_EQ(ui->Peek(), "DailyUI");
    EXPECT_EQ(DailyUI::Instance->count, 0);
    EXPECT_EQ(Stored("dailycount"), 0);
    // The closed video is spent, so the wait gives the next one time to load before the button is
    // pressed again.
    Run("wait 1.2\npress DailyUI/AdBtn\nframes 2\nad finish\nframes 3\nkey back");  // back on the prize: next
    EXPECT_EQ(ui->Peek(), "OneMoreUI");
    Run("key back");  // back on the offer declines it
    EXPECT_EQ(ui->Peek(), "DailyUI");
    // Declining keeps the one video that was finished and adds nothing.
    EXPECT_EQ(DailyUI::Instance->count, 1);
}

TEST_F(AroundTitle, TheCountdownRunsToMidnightAndTheScreenStartsTheNewDay) {
    // A player who has had all three videos today, so the screen opens on the countdown.
    stored = {{"day", kToday}, {"dailycount", 3}};
    Start({2026, 12, 22, 23, 59, 56});  // on the title 2.2 s later: 23:59:58
    Run("press TitleUI/Daily\nframes 1");
    DailyUI* daily = DailyUI::Instance;
    EXPECT_TRUE(Open(daily->timer));
    // The clock stands at 23:59:58 and a fraction, and the countdown shows the 2 whole seconds
    // from :58 to midnight.
    EXPECT_EQ(daily->hour->text + ":" + daily->minute->text + ":" + daily->second->text, "00:00:02");
    stored.clear();
    Run("wait 1.5");
    EXPECT_EQ(daily->count, 3) << "not yet midnight";
    // About 1.8 s were left when the screen opened. The first wait of 1.5 s stops short of
    // midnight and this one, 2.1 s in all, passes it with the screen still open.
    Run("wait 0.6");
    EXPECT_EQ(daily->count, 0);
    EXPECT_FALSE(Open(daily->timer));
    EXPECT_TRUE(Open(daily->adBtn));
    EXPECT_FLOAT_EQ(daily->slider->fillAmount, 0);
    // The new day and its zero count are stored at once, without closing or reopening the screen.
    EXPECT_EQ(Stored("day"), kToday + 1);
    EXPECT_EQ(Stored("dailycount"), 0);
    Run("wait 1");
    EXPECT_EQ(daily->hour->text, "23") << "the countdown runs to the next midnight";
}

TEST_F(AroundTitle, ACountTheScreenDoesNotKnowLeavesItAsItIs) {
    // One day allows three videos, so 5 fits none of the screen's known states.
    stored = {{"day", kToday}, {"dailycount", 5}};
    Start();
    DailyUI* daily = DailyUI::Instance;
    // A marker value that no known count gives (0, 0.33, 0.66 and 1), so finding it again proves
    // that the bar was not touched.
    daily->slider->fillAmount = 0.5f;
    Run("press TitleUI/Daily");
    EXPECT_FLOAT_EQ(daily->slider->fillAmount, 0.5f);
    EXPECT_FALSE(Open(daily->timer));
    EXPECT_TRUE(Open(daily->adBtn));
}

// ---- the notice ---------------------------------------------------------------------------------

class Notice : public AroundTitle {
protected:
    // Puts the notice in the title's place, then fills it. A coin value of 0 means a notice
    // without a gift.
    void Show(const std::string& message, int coin) {
        UIExtension::DeactivateUI(ui->titleUI);
        UIExtension::ActivateUI(ui->noticeUI);
        NoticeUI::Instance->Init(message, coin);
    }
};

TEST_F(Notice, WithoutAGiftItClosesAtOnce) {
    Show("<b>Welcome back</b>", 0);
    NoticeUI* n = NoticeUI::Instance;
    EXPECT_EQ(n->messageText->text, "<b>Welcome back</b>") << "shown as it came";
    EXPECT_FALSE(n->getCoinText->gameObject()->activeSelf());
    // False while the notice is up. The leave test below sees it true once the title is back on
    // top.
    EXPECT_FALSE(TitleUI::Instance->TitleUIActivate());
    const int coins = data->gameData.coin.GetInt();
    // No wait follows: without a gift there is no animation to sit through before the title
    // returns.
    Run("press NoticeUI/Exit");
    EXPECT_TRUE(Played("Button Exit"));
    EXPECT_EQ(ui->openScreens(), Screens{"TitleUI"});
    EXPECT_EQ(data->gameData.coin.GetInt(), coins);
}

TEST_F(Notice, AGiftFliesCountsUpAndIsPaidOnceWhateverIsPressed) {
    const int coins = data->gameData.coin.GetInt();
    Show("A gift for you", 50);
    NoticeUI* n = NoticeUI::Instance;
    EXPECT_EQ(data->gameData.coin.GetInt(), coins + 50) << "paid as the notice opens";
    EXPECT_EQ(n->getCoinText->text, "+50");
    // The label still shows the old total although the data already holds the gift. The difference
    // is what the flight and the count-up play out.
    EXPECT_EQ(n->coinText->text, std::to_string(coins));
    Run("press NoticeUI/Exit");
    // The first press locks the button, so the closing sequence cannot be started twice.
    EXPECT_FALSE(n->okBtn->interactable());
    Run("key back\nkey back");  // ignored while it closes
    GameObject* flyer = n->itemMoving->gameObject();
    EXPECT_TRUE(flyer->activeSelf());
    // The sequence is checked in stages: landed by 0.8 s, counted up by 1.85 s, and back on the
    // title by 2.05 s.
    Run("wait 0.8");
    EXPECT_FALSE(flyer->activeSelf()) << "landed";
    EXPECT_TRUE(Played("Score Count"));
    Run("wait 1.05");
    EXPECT_EQ(n->coinText->text, std::to_string(coins + 50));
    Run("wait 0.2");
    EXPECT_EQ(ui->openScreens(), Screens{"TitleUI"});
    EXPECT_EQ(data->gameData.coin.GetInt(), coins + 50);
    EXPECT_EQ(TitleUI::Instance->coinTxt->text, std::to_string(coins + 50));
    // Waits well past the end to catch a second payment that comes late.
    Run("wait 2");
    EXPECT_EQ(data->gameData.coin.GetInt(), coins + 50);
}

// ---- settings, rate, leave ----------------------------------------------------------------------

TEST_F(AroundTitle, SettingsShowTheStoredSwitchesAndApplyEachAtOnce) {
    GameSettingManager* settings = GameSettingManager::Instance;
    // Flips the switch from on to off before the screen is opened, so the screen must read the
    // present setting and not assume its default.
    settings->SaveVib();  // switched off on the pause screen during a game
    Run("press TitleUI/Setting");
    ASSERT_EQ(ui->openScreens(), Screens{"SettingUI"});
    SettingUI* s = SettingUI::Instance;
    EXPECT_EQ(s->vibBtn->normalSprite, SpriteLibrary::Instance().Get("end_vib_off"));
    EXPECT_EQ(s->sfxBtn->normalSprite, SpriteLibrary::Instance().Get("end_sfx_on"));
    // The one advertisement panel is moved under whichever screen shows it. The leave question
    // takes the same object in its turn.
    EXPECT_EQ(ui->nativeAdUI0->parent(), ui->settingUI);
    EXPECT_EQ(ui->nativeAdUI0->transform().anchoredPosition(), (Vec2{0, 148}));

    Run("press SettingUI/Sfx");
    EXPECT_TRUE(Played("Button Click")) << "the click comes before the sound goes off";
    EXPECT_FALSE(settings->sfx);
    // Written at the press, not when the screen closes. The -1 would show a value that was never
    // stored.
    EXPECT_EQ(app->prefs().GetInt("sfx", -1), 0);
    EXPECT_EQ(s->sfxBtn->normalSprite, SpriteLibrary::Instance().Get("end_sfx_off"));
    Run("press SettingUI/Bgm");
    EXPECT_FALSE(settings->bgm);
    EXPECT_TRUE(SoundManager::Instance->bgmSource->mute());
    // Both reminders must be there first, or the empty list after the next press would prove
    // nothing.
    ASSERT_EQ(Dump()["reminders"].size(), 2u);
    Run("press SettingUI/Push");
    EXPECT_FALSE(settings->push);
    EXPECT_EQ(s->pushBtn->normalSprite, SpriteLibrary::Instance().Get("around_push_off"));
    EXPECT_TRUE(Dump()["reminders"].empty()) << "push off: no reminder";
    Run("press SettingUI/Push");
    EXPECT_EQ(Dump()["reminders"].size(), 2u) << "push on: both again";
    // Ends with push off, so that all four switches are off for the check after the restart.
    Run("press SettingUI/Push");

    Run("press SettingUI/Privacy\npress SettingUI/Eula");
    EXPECT_EQ(Os().openedUrls, (std::vector<std::string>{"https://numivo.example.org/privacy",
                                                         "https://numivo.example.org/terms"}));
    Run("key back");
    EXPECT_EQ(ui->openScreens(), Screens{"TitleUI"});
    // The next start keeps every switch.
    Run("restart");
    PassIntro();
    // Fetched again because the restart builds the managers anew and the earlier pointer belongs
    // to the old run.
    settings = GameSettingManager::Instance;
    EXPECT_FALSE(settings->sfx);
    EXPECT_FALSE(settings->bgm);
    EXPECT_FALSE(settings->vib);
    EXPECT_FALSE(settings->push);
}

TEST_F(AroundTitle, BackOnTheTitleAsksToLeaveAndBackAgainStays) {
    Run("key back");
    EXPECT_EQ(ui->openScreens(), Screens{"ExitUI"});
    EXPECT_EQ(ui->nativeAdUI0->parent(), ui->exitUI);
    // The second back only closes the question. It must not count as a yes, hence the check that
    // no quit was requested.
    Run("key back");
    EXPECT_EQ(ui->openScreens(), Screens{"TitleUI"});
    EXPECT_TRUE(TitleUI::Instance->TitleUIActivate());
    EXPECT_FALSE(app->engine().quitRequested());
    Run("key back");
    // RunLine is called directly because its status is under test: leaving ends the script with
    // Quit.
    auto r = runner->RunLine("press ExitUI/Exit");
    EXPECT_EQ(r.status, ScriptRunner::Status::Quit);
    EXPECT_TRUE(app->engine().quitRequested());
}

TEST_F(AroundTitle, RatingOpensTheStoreOnceAndTheResultCountsOn) {
    // A player who has not rated yet, with the prompt's counter at its start.
    data->rate = false;
    data->rateCount = 0;
    // Play brings up an advertisement first. Closing it leads to the boost screen, whose own Play
    // starts the game.
    Run("press TitleUI/Play\nframes 2\nad close\nframes 2\npress BoostUI/Play");
    GameManager* gm = GameManager::Instance;
    // Sets up the end of a game by hand instead of playing one: no advertisement, and a score of
    // 5000 against a best of 100. The rate prompt then comes up over the result.
    gm->b_ShowAd = false;
    gm->bestScoreInit = 100;
    gm->reviveCount = 4;
    gm->score.SetInt(5000);
    gm->EndGame();
    Run("wait 0.6");
    ASSERT_EQ(ui->Peek(), "RateUI");
    // The same 1.2 s that is enough for the whole count-up after the prompt closes, so a score
    // still at 0 here shows that it is being held back.
    Run("wait 1.2");
    EXPECT_EQ(ResultUI::Instance->scoreTxt->text, "0") << "the count-up waits for the prompt";
    Run("press RateUI/Rate");
    EXPECT_EQ(Os().openedUrls.back(), "https://numivo.example.org/store/numivo");
    // Remembered as soon as the store page is opened. The prompt closes in the same step and
    // uncovers the result.
    EXPECT_TRUE(data->rate);
    EXPECT_EQ(ui->Peek(), "ResultUI");
    Run("wait 1.2");
    EXPECT_EQ(ResultUI::Instance->scoreTxt->text, "5000");
}

}  // namespace
}  // namespace numivo::testing
