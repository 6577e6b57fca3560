// The local reminders: what start-up schedules from the local clock and the push switch, the
// push switch flipped later, the tray on coming back from the background, the place of the
// reminders in the start-up chain, and the desktop back end's firing and schedule file.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "../app/game_fixture.h"
#include "data/game_setting_manager.h"
#include "platform/prefs.h"
#include "services/ads_manager.h"
#include "services/desktop_notifications.h"
#include "services/notification_manager.h"

namespace numivo {
namespace {

namespace fs = std::filesystem;
// 86400 seconds, the same number that the dump prints as the repeat of both start-up reminders.
constexpr std::int64_t kDay = 24 * 60 * 60;

LocalDateTime At(int year, int month, int day, int hour, int minute, int second = 0) {
    return {year, month, day, hour, minute, second};
}

// A folder of its own for each test that touches files.
class TempFolder {
public:
    // The process id keeps two test programs running at once out of each other's folder. Within
    // one program the name alone tells folders apart, so two live objects must not share one.
    explicit TempFolder(const std::string& name)
        : path_(fs::path(::testing::TempDir()) /
                ("numivo-reminders-" + name + "-" + std::to_string(getpid()))) {
        // Files left under the same name by a run that died would otherwise be loaded by the back
        // end as an earlier schedule.
        fs::remove_all(path_);
        fs::create_directories(path_);
    }
    ~TempFolder() {
        // With an error code the removal reports trouble instead of throwing; an exception leaving
        // a destructor would end the whole test program.
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    std::string File(const std::string& name) const { return (path_ / name).string(); }
    // The unnamed stream is closed at the end of the statement, so the text is in the file before
    // the next line of a test opens it.
    void Write(const std::string& name, const std::string& text) const { std::ofstream(File(name)) << text; }
    std::string Read(const std::string& name) const {
        std::ifstream in(File(name));
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

private:
    fs::path path_;
};

// The back end takes ownership of its presenter, so a test could not ask the presenter afterwards
// what it was given. This one writes into a list that the test owns, which has to outlive the back
// end.
class RecordingPresenter final : public NotificationPresenter {
public:
    explicit RecordingPresenter(std::vector<std::string>& shown) : shown_(shown) {}
    // Title and text are joined into one string, such as "Numivo: once", so that a test can
    // compare order and content in one step. Returning true reports the reminder as presented.
    bool Show(const std::string& title, const std::string& text) override {
        shown_.push_back(title + ": " + text);
        return true;
    }

private:
    std::vector<std::string>& shown_;
};

// Boots a whole game at a chosen local time. Booting and passing the intro are separate steps,
// because the reminders are set up while the intro passes: a test that wants its own back end puts
// it in between.
class Reminders : public testing::GameFixture {
protected:
    // Left empty so that no game is booted before the test body, which picks the clock and the
    // push switch itself.
    void SetUp() override {}

    // Boots at a local time with the push switch as given; the intro is still to pass.
    void BootAt(LocalDateTime start, bool push = true) {
        auto store = std::make_unique<MemoryPreferenceStore>();
        // Only "off" is written. With push on the key stays missing, so these tests also rely on a
        // new player's switch being on.
        if (!push) store->SetInt(GameSettingManager::PPKEY_PUSH, 0);
        GameAppConfig config = DefaultConfig();
        // The time has to be in the configuration before the boot, since start-up works out both
        // reminder times from it.
        config.clockStart = start;
        Boot(std::move(store), config);
    }
    // May be called several times in one test; each call boots a new game on a new, empty
    // preference store.
    void StartAt(LocalDateTime start, bool push = true) {
        BootAt(start, push);
        PassIntro();
    }
    // Only for games whose back end is a DesktopNotifications; with a ChainProbe installed the
    // cast gives null. The manager owns the object, so fetch it again after SetBackend or another
    // boot rather than keeping the reference.
    DesktopNotifications& Backend() {
        auto* backend = dynamic_cast<DesktopNotifications*>(NotificationManager::Instance->backend());
        EXPECT_NE(backend, nullptr);
        return *backend;
    }
    // "CHANNEL NEXT REPEAT" of each reminder the runner's dump lists.
    std::vector<std::string> Listed() {
        // Reads the runner's dump rather than the back end, so the dump's format is tested along
        // with the schedule. One entry looks like "Daily_Numivo 2026-12-23T00:00:00 86400".
        std::vector<std::string> out;
        // The dump needs a name of its own: looping directly over a member of the returned
        // temporary would, before C++23, walk through an object already destroyed.
        nlohmann::ordered_json dump = Dump();
        for (const auto& r : dump["reminders"])
            out.push_back(r["channel"].get<std::string>() + " " + r["next"].get<std::string>() + " " +
                          std::to_string(r["repeat"].get<long long>()));
        return out;
    }
    // Moving the clock shows nothing by itself. The one frame that follows lets the game see the
    // new time and fire what has fallen due.
    void JumpClockTo(LocalDateTime at) {
        app->engine().clock().SetFixedStart(at);
        Run("frames 1");
    }
};

TEST_F(Reminders, StartUpSchedulesBothFromTheLocalClock) {
    // One start time with the two times expected from it: daily is the first midnight strictly
    // after the start, remind is the start plus 24 hours.
    struct Case {
        LocalDateTime start;
        std::string daily, remind;
    };
    // The last two rows cross a boundary of the calendar: thirty seconds before the new year leads
    // into 2027, and 28 February 2028 leads to the 29th, as 2028 is a leap year.
    const Case cases[] = {
        // An hour before midnight: the daily one comes in an hour, the other a day after start.
        {At(2026, 12, 22, 23, 0), "2026-12-23T00:00:00", "2026-12-23T23:00:00"},
        // At midnight itself the daily one waits for the next midnight.
        {At(2026, 12, 23, 0, 0), "2026-12-24T00:00:00", "2026-12-24T00:00:00"},
        {At(2026, 12, 31, 23, 59, 30), "2027-01-01T00:00:00", "2027-01-01T23:59:30"},
        {At(2028, 2, 28, 10, 15), "2028-02-29T00:00:00", "2028-02-29T10:15:00"},
    };
    for (const Case& c : cases) {
        // Every case fails at the same source line, so the trace tells which start time went
        // wrong.
        SCOPED_TRACE(c.start.ToString());
        StartAt(c.start);
        EXPECT_EQ(Listed(), (std::vector<std::string>{"Daily_Numivo " + c.daily + " 86400",
                                                      "Remind_Numivo " + c.remind + " 86400"}));
    }

    // What each reminder carries, and the channels it goes out on.
    std::vector<ScheduledNotification> scheduled = Backend().Scheduled();
    // An assertion that stops the test, because the entries are indexed below. The game looked at
    // here is the one booted for the last case.
    ASSERT_EQ(scheduled.size(), 2u);
    // Which text a reminder carries is drawn anew, so the test can only ask that it is one of the
    // known ones.
    const std::set<std::string> dailyTexts{"Come get your free reward! Play now!",
                                           "Item bonus! Get an item gift right now!"};
    const std::set<std::string> remindTexts{"Make a number higher than 2048", "I miss you so much. Come back",
                                            "Try to challenge the new record again!"};
    // Entry 0 is the daily reminder and entry 1 the other, the order in which start-up schedules
    // them.
    EXPECT_TRUE(dailyTexts.count(scheduled[0].notification.text)) << scheduled[0].notification.text;
    EXPECT_TRUE(remindTexts.count(scheduled[1].notification.text)) << scheduled[1].notification.text;
    for (const ScheduledNotification& s : scheduled) {
        EXPECT_EQ(s.notification.title, "Numivo");
        EXPECT_EQ(s.notification.smallIcon, "icon_1");
        EXPECT_EQ(s.notification.largeIcon, "icon_0");
    }
    const auto& channels = Backend().channels();
    ASSERT_EQ(channels.size(), 2u);
    EXPECT_EQ(channels[0].id, "Daily_Numivo");
    EXPECT_EQ(channels[0].name, "Daily Channel");
    EXPECT_EQ(channels[1].id, "Remind_Numivo");
    EXPECT_EQ(channels[1].name, "Remind Channel");
    for (const NotificationChannel& ch : channels) {
        EXPECT_EQ(ch.description, "For Generic notifications");
        EXPECT_EQ(ch.importance, NotificationImportance::Default);
        // Any one of the four flags being set fails this line.
        EXPECT_FALSE(ch.canBypassDnd || ch.canShowBadge || ch.enableLights || ch.enableVibration);
        EXPECT_TRUE(ch.vibrationPattern.empty());
    }
    // The headless game keeps its schedule in memory and never hands a reminder to the desktop.
    EXPECT_FALSE(Backend().presents());
    EXPECT_TRUE(Backend().schedulePath().empty());
}

// Draws both reminders 60 times and collects the texts. The exact sizes also show that no unlisted
// extra text turns up. If the draws are even, the chance of missing one of three texts is about 3
// × (2/3)^60, below one in a billion.
TEST_F(Reminders, EveryTextOfEachReminderCanBeDrawn) {
    StartAt(At(2026, 12, 22, 12, 0));
    std::set<std::string> daily, remind;
    for (int i = 0; i < 60; ++i) {
        // Each call draws both texts again and leaves them in the manager's two public fields,
        // which are read straight afterwards.
        NotificationManager::Instance->CreateNotification();
        daily.insert(NotificationManager::Instance->dailyNotification.text);
        remind.insert(NotificationManager::Instance->remindNotification.text);
    }
    EXPECT_EQ(daily.size(), 2u);
    EXPECT_EQ(remind.size(), 3u);
}

// Three back ends share one schedule file in turn: one fills it as an earlier run would, the
// game's own loads it and cancels, and a last one reads what is left.
TEST_F(Reminders, PushOffAtStartCancelsAnEarlierScheduleAndSchedulesNone) {
    // A schedule left by an earlier run, with push on then.
    TempFolder folder("push-off");
    {
        // The inner scope destroys this back end before the game's back end opens the same file.
        // Without a presenter nothing can reach the real desktop.
        DesktopNotifications earlier(folder.File("reminders.json"), nullptr);
        NotificationChannel daily;
        daily.id = "Daily_Numivo";
        // Has to come before Schedule, which refuses a channel it does not know and answers 0.
        earlier.RegisterChannel(daily);
        LocalNotification n;
        n.title = "Numivo";
        n.text = "Come get your free reward! Play now!";
        n.fireTime = At(2026, 12, 23, 0, 0);
        n.repeatSeconds = kDay;
        // Stops here if nothing was stored; otherwise the empty lists at the end would prove
        // nothing.
        ASSERT_NE(earlier.Schedule(n, "Daily_Numivo"), 0);
    }
    BootAt(At(2026, 12, 22, 12, 0), /*push=*/false);
    // Put in after the boot and before the intro, so the start-up step that cancels and schedules
    // meets this back end and its loaded file.
    NotificationManager::Instance->SetBackend(
        std::make_unique<DesktopNotifications>(folder.File("reminders.json"), nullptr));
    // Shows that the old reminder was really loaded, so its absence later is the work of the
    // cancelling.
    ASSERT_EQ(Backend().Scheduled().size(), 1u);
    PassIntro();

    EXPECT_TRUE(Listed().empty());
    // With push off the reminder step still has to pass control on, or the rest of start-up would
    // never run.
    EXPECT_TRUE(AdsManager::Instance->startUpDone());
    // The next run finds nothing either.
    DesktopNotifications later(folder.File("reminders.json"), nullptr);
    // The game's back end is still alive at this point, so the cancelled state must already be in
    // the file and not wait for a destructor.
    EXPECT_TRUE(later.Scheduled().empty());
}

// Follows one schedule through a firing, the switch going off and the switch coming on again, with
// the clock moved between the steps so that old and new times cannot be mistaken for each other.
TEST_F(Reminders, PushSwitchCancelsEverythingAndSchedulesAfreshFromTheSwitch) {
    StartAt(At(2026, 12, 22, 9, 0));
    // Midnight passes: the daily reminder is shown and waits for the next midnight.
    JumpClockTo(At(2026, 12, 23, 0, 0, 1));
    // Only the daily reminder is due one second after midnight. The other stands at 09:00, 24
    // hours after the start, and keeps that time.
    ASSERT_EQ(Backend().shown().size(), 1u);
    ASSERT_EQ(Listed(), (std::vector<std::string>{"Daily_Numivo 2026-12-24T00:00:00 86400",
                                                  "Remind_Numivo 2026-12-23T09:00:00 86400"}));

    // This passes 09:00 as well, so the second reminder also falls due before the switch is turned
    // off.
    JumpClockTo(At(2026, 12, 23, 15, 30));
    GameSettingManager& settings = *GameSettingManager::Instance;
    // SavePush flips the switch and stores it. The reminders are told separately, by handing the
    // new value to OnPushSwitched.
    settings.SavePush();
    ASSERT_FALSE(settings.push);
    NotificationManager::Instance->OnPushSwitched(settings.push);
    EXPECT_TRUE(Listed().empty());
    // Turning push off empties the tray too, not only the list of reminders still to come.
    EXPECT_TRUE(Backend().shown().empty());

    settings.SavePush();
    NotificationManager::Instance->OnPushSwitched(settings.push);
    // Both times are counted from the moment of switching, 15:30 on the 23rd: the next midnight,
    // and 15:30 a day later. The old 09:00 must not come back.
    EXPECT_EQ(Listed(), (std::vector<std::string>{"Daily_Numivo 2026-12-24T00:00:00 86400",
                                                  "Remind_Numivo 2026-12-24T15:30:00 86400"}));
}

TEST_F(Reminders, ComingBackClearsTheTrayAndKeepsTheSchedule) {
    StartAt(At(2026, 12, 22, 23, 59));
    // Kept from before the clock moves; its second entry, due at 23:59 on the 23rd, is compared
    // again at the end.
    std::vector<std::string> before = Listed();
    JumpClockTo(At(2026, 12, 23, 0, 0));
    // Stops the test if the tray is empty, since the next line reads its first entry.
    ASSERT_EQ(Backend().shown().size(), 1u);
    EXPECT_EQ(Backend().shown()[0].channel, "Daily_Numivo");

    Run("pause");
    EXPECT_EQ(Backend().shown().size(), 1u) << "going to the background leaves the tray alone";
    Run("resume");
    EXPECT_TRUE(Backend().shown().empty());
    ASSERT_EQ(Listed().size(), 2u);
    // The daily reminder moved on when it fired at midnight, and the other still has its start-up
    // time, so resuming has rescheduled nothing.
    EXPECT_EQ(Listed()[0], "Daily_Numivo 2026-12-24T00:00:00 86400");
    EXPECT_EQ(Listed()[1], before[1]);
}

TEST_F(Reminders, OneFallsDueWhileTheGameIsInTheBackground) {
    StartAt(At(2026, 12, 23, 23, 59));
    // Ninety seconds from 23:59:00 end half a minute past midnight, so the daily reminder falls
    // due with the game paused throughout.
    Run("pause\nwait 90");
    ASSERT_EQ(Backend().shown().size(), 1u) << "the system shows it while the game sleeps";
    EXPECT_EQ(Backend().shown()[0].channel, "Daily_Numivo");
    // The firing at midnight on the 24th moves the reminder on by one day while the game is still
    // paused.
    EXPECT_EQ(Listed()[0], "Daily_Numivo 2026-12-25T00:00:00 86400");
    Run("resume");
    EXPECT_TRUE(Backend().shown().empty());
}

// Notes each call and whether the rest of start-up had already run when it came.
class ChainProbe final : public LocalNotifications {
public:
    // The log belongs to the test, because the manager takes the probe over and the test keeps no
    // pointer to it.
    explicit ChainProbe(std::vector<std::string>& log) : log_(log) {}
    void RegisterChannel(const NotificationChannel& c) override { Note("channel " + c.id); }
    // Any number but 0 would do: 0 is the answer the desktop back end gives for a reminder it
    // refused.
    int Schedule(const LocalNotification&, const std::string& channel) override {
        Note("schedule " + channel);
        return 1;
    }
    void CancelAll() override { Note("cancel"); }
    void ClearShown() override { Note("clear"); }
    std::vector<ScheduledNotification> Scheduled() const override { return {}; }

private:
    void Note(const std::string& what) {
        // The service may not exist yet when a call comes, so the pointer is checked first. A late
        // call gets a suffix that no expected list contains, which makes the comparison fail.
        bool late = AdsManager::Instance && AdsManager::Instance->startUpDone();
        log_.push_back(late ? what + " (after start-up)" : what);
    }
    std::vector<std::string>& log_;
};

TEST_F(Reminders, StartUpGoesOnOnlyOnceTheRemindersAreSetUp) {
    struct Case {
        bool push;
        std::vector<std::string> calls;
    };
    // Order matters in these lists: channels exist before anything is scheduled on them, and the
    // old schedule and tray are emptied before new reminders go in. With push off the same calls
    // are made up to that point and then stop.
    const Case cases[] = {
        {true,
         {"channel Daily_Numivo", "channel Remind_Numivo", "cancel", "clear", "schedule Daily_Numivo",
          "schedule Remind_Numivo"}},
        {false, {"channel Daily_Numivo", "channel Remind_Numivo", "cancel", "clear"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.push ? "push on" : "push off");
        std::vector<std::string> log;
        BootAt(At(2026, 12, 22, 12, 0), c.push);
        // Replaces the game's own back end before the intro passes, so that the probe sees the
        // reminder step from its first call.
        NotificationManager::Instance->SetBackend(std::make_unique<ChainProbe>(log));
        // The local advertising service is up at the first frame: nothing comes before it.
        EXPECT_TRUE(log.empty()) << "nothing before the advertising service is up";
        EXPECT_FALSE(AdsManager::Instance->startUpDone());
        PassIntro();
        // Compares the full list, so a missing, repeated, misplaced or late call fails alike.
        EXPECT_EQ(log, c.calls);
        EXPECT_TRUE(AdsManager::Instance->startUpDone());
        Run("wait 2");
        EXPECT_EQ(log, c.calls) << "set up once per start";
    }
}

// ---- the desktop back end ------------------------------------------------------------------------

class DesktopBackEnd : public ::testing::Test {
protected:
    // Builds a reminder whose repeat is in seconds; 0 stands for one that fires once and then
    // leaves the schedule.
    static LocalNotification Reminder(const std::string& text, LocalDateTime at, std::int64_t repeat) {
        LocalNotification n;
        n.title = "Numivo";
        n.text = text;
        n.smallIcon = "icon_1";
        n.largeIcon = "icon_0";
        n.fireTime = at;
        n.repeatSeconds = repeat;
        return n;
    }
    // Only the id is filled in, as that is the name a reminder is scheduled under; the other
    // fields keep their defaults.
    static NotificationChannel Channel(const std::string& id) {
        NotificationChannel c;
        c.id = id;
        return c;
    }
    // One string for each reminder still to come, such as "daily@2026-03-11T08:00:00". Reminders
    // already fired once and gone do not appear.
    static std::vector<std::string> NextTimes(const LocalNotifications& b) {
        std::vector<std::string> out;
        for (const ScheduledNotification& s : b.Scheduled())
            out.push_back(s.notification.text + "@" + s.notification.fireTime.ToString());
        return out;
    }
};

// Drives the back end by hand, with Tick as its only source of time, and checks three things
// apart: what was presented, what lies in the tray and what is still scheduled.
TEST_F(DesktopBackEnd, FiresWhatFallsDueOnceAndMovesRepeatsOn) {
    std::vector<std::string> presented;
    DesktopNotifications backend("", std::make_unique<RecordingPresenter>(presented));
    backend.RegisterChannel(Channel("c"));

    ::testing::internal::CaptureStderr();
    // An unknown channel is refused with 0 and a warning on standard error. Nothing is stored:
    // "lost" does not turn up in the lists below, although its time has long passed.
    EXPECT_EQ(backend.Schedule(Reminder("lost", At(2026, 1, 1, 0, 0), 0), "unknown"), 0);
    EXPECT_NE(::testing::internal::GetCapturedStderr().find("not registered"), std::string::npos);

    LocalDateTime due = At(2026, 3, 10, 8, 0);
    EXPECT_NE(backend.Schedule(Reminder("once", due, 0), "c"), 0);
    EXPECT_NE(backend.Schedule(Reminder("daily", due, kDay), "c"), 0);

    // One second early, so neither reminder may fire yet.
    backend.Tick(At(2026, 3, 10, 7, 59, 59));
    EXPECT_TRUE(presented.empty());

    backend.Tick(due);
    // A reminder is due at exactly its own time, not only after it. Both fire in the order they
    // were scheduled.
    EXPECT_EQ(presented, (std::vector<std::string>{"Numivo: once", "Numivo: daily"}));
    EXPECT_EQ(backend.shown().size(), 2u);
    // The one without a repeat has left the schedule; the daily one stands 86400 seconds later.
    EXPECT_EQ(NextTimes(backend), (std::vector<std::string>{"daily@2026-03-11T08:00:00"}));

    // Three days and more without a look: shown once, then the next time still to come.
    backend.Tick(At(2026, 3, 14, 13, 0));
    // The times on 11, 12, 13 and 14 March at 08:00 have all gone by, yet only one reminder is
    // added to the two from before. The next is 15 March, the first one after the time given to
    // Tick.
    EXPECT_EQ(presented.size(), 3u);
    EXPECT_EQ(presented.back(), "Numivo: daily");
    EXPECT_EQ(NextTimes(backend), (std::vector<std::string>{"daily@2026-03-15T08:00:00"}));

    backend.ClearShown();
    EXPECT_TRUE(backend.shown().empty());
    // Emptying the tray leaves the schedule alone, unlike CancelAll further down.
    EXPECT_EQ(backend.Scheduled().size(), 1u);

    backend.Tick(At(2026, 3, 15, 8, 0));
    EXPECT_EQ(backend.shown().size(), 1u);
    backend.CancelAll();
    EXPECT_TRUE(backend.shown().empty());
    EXPECT_TRUE(backend.Scheduled().empty());
    backend.Tick(At(2026, 4, 1, 0, 0));
    // Two at first, one after the gap and one on 15 March make four. The cancelled repeat adds
    // nothing more, though weeks have passed.
    EXPECT_EQ(presented.size(), 4u);
}

// Writes a schedule with one back end and reads it with another on the same path. The quote and
// the line break in the text show that it is escaped on the way out and restored on the way in.
TEST_F(DesktopBackEnd, TheScheduleFileOutlivesTheRun) {
    TempFolder folder("round-trip");
    std::string path = folder.File("reminders.json");
    // Declared outside the inner scope, so that the id is still known once the first back end is
    // gone.
    int lastId = 0;
    {
        DesktopNotifications backend(path, nullptr);
        backend.RegisterChannel(Channel("Daily_Numivo"));
        backend.Schedule(Reminder("quote \" and\nnew line", At(2026, 12, 23, 0, 0), kDay), "Daily_Numivo");
        lastId = backend.Schedule(Reminder("once", At(2026, 12, 23, 15, 30), 0), "Daily_Numivo");
    }
    DesktopNotifications reloaded(path, nullptr);
    std::vector<ScheduledNotification> s = reloaded.Scheduled();
    ASSERT_EQ(s.size(), 2u);
    EXPECT_EQ(s[0].channel, "Daily_Numivo");
    EXPECT_EQ(s[0].notification.text, "quote \" and\nnew line");
    EXPECT_EQ(s[0].notification.largeIcon, "icon_0");
    EXPECT_EQ(s[0].notification.fireTime, At(2026, 12, 23, 0, 0));
    EXPECT_EQ(s[0].notification.repeatSeconds, kDay);
    EXPECT_EQ(s[1].notification.repeatSeconds, 0);
    // Identifiers go on from the stored ones, and what falls due after a reload still fires.
    reloaded.RegisterChannel(Channel("Daily_Numivo"));
    EXPECT_GT(reloaded.Schedule(Reminder("third", At(2027, 1, 1, 0, 0), 0), "Daily_Numivo"), lastId);
    reloaded.Tick(At(2026, 12, 23, 0, 0));
    // Only the reminder stored for this very second is due; "once" waits for 15:30 and "third" for
    // January. It counts as shown although there is no presenter.
    EXPECT_EQ(reloaded.shown().size(), 1u);
}

// Each broken file must load as an empty schedule with a warning that names it, and must not stop
// later reminders from being saved.
TEST_F(DesktopBackEnd, ADamagedScheduleFileIsReportedAndReplaced) {
    struct Case {
        const char* name;
        std::string text;
    };
    // The fields of one sound entry without the braces around them, so that a case can add a field
    // of its own before closing the object.
    const std::string entry = R"("id":1,"channel":"c","title":"t","text":"x","next":"2026-12-23T00:00:00")";
    const Case cases[] = {
        {"not JSON", "{\"scheduled\": ["},
        {"empty file", ""},
        {"a list, not an object", "[]"},
        {"no list", R"({"version":1,"scheduled":5})"},
        {"an entry not an object", R"({"scheduled":[7]})"},
        {"no id", R"({"scheduled":[{"channel":"c","title":"t","text":"x","next":"2026-12-23T00:00:00"}]})"},
        {"text not text",
         R"({"scheduled":[{"id":1,"channel":"c","title":"t","text":3,"next":"2026-12-23T00:00:00"}]})"},
        {"no such date",
         R"({"scheduled":[{"id":1,"channel":"c","title":"t","text":"x","next":"2026-02-30T00:00:00"}]})"},
        {"negative repeat", "{\"scheduled\":[{" + entry + ",\"repeat\":-5}]}"},
        {"nested deeper than 64 levels",
         "{\"scheduled\":[{" + entry + "}],\"later\":" + std::string(100, '[') + std::string(100, ']') + "}"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The name is reused in every round, which works because the folder is removed at the end
        // of each.
        TempFolder folder("damaged");
        folder.Write("reminders.json", c.text);
        ::testing::internal::CaptureStderr();
        // The file is read in the constructor, so the warning has to be caught around this line.
        DesktopNotifications backend(folder.File("reminders.json"), nullptr);
        std::string err = ::testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find("warning"), std::string::npos) << err;
        EXPECT_NE(err.find("reminders.json"), std::string::npos) << err;
        EXPECT_TRUE(backend.Scheduled().empty());
        // The next change writes a sound file in its place.
        backend.RegisterChannel(Channel("c"));
        backend.Schedule(Reminder("fresh", At(2026, 12, 24, 0, 0), kDay), "c");
        // Read by a second back end while the first still lives, so the new schedule is known to
        // be in the file already.
        EXPECT_EQ(NextTimes(DesktopNotifications(folder.File("reminders.json"), nullptr)),
                  (std::vector<std::string>{"fresh@2026-12-24T00:00:00"}));
    }
    // The sound entry of the cases above, on its own, loads.
    TempFolder folder("sound");
    // Without this check, the cases built on the entry might be refused for a mistake in the entry
    // itself and not for what they add to it.
    folder.Write("reminders.json", "{\"scheduled\":[{" + entry + "}]}");
    ::testing::internal::CaptureStderr();
    DesktopNotifications backend(folder.File("reminders.json"), nullptr);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    // The entry has no "repeat" field and still loads, so that field may be left out.
    EXPECT_EQ(NextTimes(backend), (std::vector<std::string>{"x@2026-12-23T00:00:00"}));
}

// Puts an executable, a plain file and a folder side by side, then looks for them through
// different path lists. The list is passed in as an argument, so the real search path is not
// touched.
TEST_F(DesktopBackEnd, TheNotificationProgramIsLookedForOnlyInAbsoluteFolders) {
    TempFolder folder("path");
    folder.Write("tool", "#!/bin/sh\n");
    // Gives the owner execute permission, the one thing that should set "tool" apart from "plain"
    // in the search.
    fs::permissions(folder.File("tool"), fs::perms::owner_all);
    folder.Write("plain", "text");
    fs::create_directories(folder.File("dir") + "/tool-dir");
    const std::string here = fs::path(folder.File("tool")).parent_path().string();
    // Leads to the same folder as the absolute path, so the tool really is there, and a search
    // that accepted relative folders would find it.
    const std::string relative = fs::relative(here, fs::current_path()).string();
    struct Case {
        std::string program, pathList;
        bool found;
    };
    // The first row shows that a folder that does not exist is passed over. The "../tool" row
    // would reach the real tool from inside "dir", so it holds only if a name that leads out of
    // its folder is refused.
    const Case cases[] = {
        {"tool", "/no/such/folder:" + here, true},
        {"plain", here, false},  // not executable
        {"dir", here, false},    // a folder
        {"tool", "", false},
        {"tool", ":" + relative + ":", false},  // empty entries and relative folders are never searched
        {"../tool", here + "/dir", false},
        {"missing", here, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program + " in " + c.pathList);
        std::optional<std::string> found = NotifySendPresenter::FindOnPath(c.program, c.pathList);
        EXPECT_EQ(found.has_value(), c.found);
        if (found) {
            // Compared as paths and not as text, so a doubled separator would make no difference.
            EXPECT_EQ(fs::path(*found), fs::path(folder.File(c.program)));
        }
    }
}

}  // namespace
}  // namespace numivo
