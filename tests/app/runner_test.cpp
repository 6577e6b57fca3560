// The command line, the headless runner's script language and the size of its captures.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/cli.h"
#include "app/game_app.h"
#include "app/options.h"
#include "app/script_runner.h"
#include "game_fixture.h"
#include "platform/audio.h"
#include "platform/engine.h"
#include "platform/os.h"
#include "platform/ui.h"

using namespace numivo;
using numivo::testing::GameFixture;
namespace fs = std::filesystem;

// An empty `error` means the list was accepted and `options` may be read. The first half reads the
// values back, and the second half feeds lists that must each come back with an error.
TEST(Options, ParsesAndRejects) {
    ParsedOptions ok = ParseOptions({"--headless", "--script", "s.txt", "--seed", "7", "--clock",
                                     "2026-12-22T23:00:00", "--prefs", "p.db"});
    // Stops the test here if parsing failed, so that `clock` below is not dereferenced without a
    // value.
    ASSERT_TRUE(ok.error.empty()) << ok.error;
    EXPECT_TRUE(ok.options.headless);
    EXPECT_EQ(ok.options.script, "s.txt");
    EXPECT_EQ(ok.options.seed, 7u);
    EXPECT_EQ(ok.options.clock->hour, 23);
    EXPECT_EQ(ok.options.prefs, "p.db");
    EXPECT_TRUE(ParseOptions({"--window", "720x1280"}).error.empty());
    EXPECT_EQ(ParseOptions({"--frame-stats", "f.txt"}).options.frameStats, "f.txt");
    // No arguments at all is a valid command line: the renderer stays at Auto until one of the two
    // words picks another.
    EXPECT_EQ(ParseOptions({}).options.renderer, AppOptions::Renderer::Auto);
    EXPECT_EQ(ParseOptions({"--renderer", "software"}).options.renderer, AppOptions::Renderer::Software);
    EXPECT_EQ(ParseOptions({"--renderer", "accelerated"}).options.renderer,
              AppOptions::Renderer::Accelerated);
    EXPECT_TRUE(ParseOptions({"--log-startup"}).options.logStartup);
    EXPECT_FALSE(ParseOptions({}).options.logStartup);

    // The first entry spells out its type so that the bare braces after it are taken as the same
    // kind of list. `--headless` and `--script` are each refused without the other. A seed must be
    // above 0, and an option that takes a value is refused when that value is missing or empty.
    for (const std::vector<std::string>& bad : {std::vector<std::string>{"--headless"},
                                                {"--script", "x"},
                                                {"--seed", "0"},
                                                {"--seed", "-3"},
                                                {"--seed"},
                                                {"--clock", "2026-13-01T00:00:00"},
                                                {"--clock", "tomorrow"},
                                                {"--window", "10x10"},
                                                {"--bogus"},
                                                {"--prefs", ""},
                                                {"--frame-stats", ""},
                                                {"--frame-stats"},
                                                {"--renderer", "gpu"},
                                                {"--renderer"}}) {
        EXPECT_FALSE(ParseOptions(bad).error.empty()) << bad[0];
    }
}

TEST(Options, DataPrefsAndMute) {
    ParsedOptions all = ParseOptions({"--data", "games/one", "--prefs", "p.db", "--mute"});
    ASSERT_TRUE(all.error.empty()) << all.error;
    EXPECT_EQ(all.options.data, "games/one");
    EXPECT_EQ(all.options.prefs, "p.db");
    EXPECT_TRUE(all.options.mute);
    EXPECT_FALSE(ParseOptions({}).options.mute);
    // A missing value and an empty one are separate cases, and the error must name the option in
    // both. An accepted list fails here too, since nothing can be found in an empty error.
    for (const std::vector<std::string>& bad : {std::vector<std::string>{"--data"}, {"--data", ""}}) {
        ParsedOptions r = ParseOptions(bad);
        EXPECT_NE(r.error.find("--data"), std::string::npos) << r.error;
    }
    const std::string usage = UsageText();
    for (const char* option : {"--data DIR", "--prefs FILE", "--mute"})
        EXPECT_NE(usage.find(option), std::string::npos) << option;
}

// --mute opens no sound device, for the window game and the runner alike: the game gets a silent
// engine (it counts what it plays, as with sound) and says nothing about sound.
TEST(Options, MuteOpensNoSoundDevice) {
    // The process id in the name keeps test processes running at the same time out of each other's
    // folder.
    const fs::path folder = fs::temp_directory_path() / ("numivo-mute-" + std::to_string(::getpid()));
    struct Case {
        const char* name;
        std::vector<std::string> args;
        bool silent;
    };
    // (The window game without --mute would open this machine's own sound device.)
    const Case cases[] = {
        {"window, muted", {"--mute"}, true},
        {"headless", {"--headless", "--script", "s.txt"}, false},
        {"headless, muted", {"--headless", "--script", "s.txt", "--mute"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> args = c.args;
        // Every case gets the same folder and seed, added to a copy because the table is const.
        args.insert(args.end(), {"--data", folder.string(), "--seed", "1"});
        ParsedOptions parsed = ParseOptions(args);
        ASSERT_TRUE(parsed.error.empty()) << parsed.error;
        // The data folder is prepared before the app is made from the same options; an empty
        // string means it succeeded.
        ASSERT_EQ(PrepareDataFolder(folder.string()), "");
        ::testing::internal::CaptureStderr();
        // Capturing stderr has already begun, so messages from making, booting and shutting down
        // the app are all in `err`.
        std::unique_ptr<GameApp> app = MakeGameApp(parsed.options);
        app->Boot();
        const AudioEngine* audio = app->engine().audio();
        // Read before Shutdown, while the engine is still up. A missing audio engine counts as not
        // silent, so a muted case passes only if the game really has an engine with silent output.
        const bool silent = audio && audio->output() == AudioOutput::Silent;
        app->Shutdown();
        const std::string err = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(silent, c.silent);
        // Only the muted cases are held to saying nothing about audio; what an unmuted one prints
        // is not checked.
        if (c.silent) {
            EXPECT_EQ(err.find("audio"), std::string::npos) << err;
        }
    }
    fs::remove_all(folder);
}

// One second and 30 frames make 1.5 s, so a frame is 1/60 s. At time scale 0 the next 2 s still
// run their frames: game time stays at 1.5 while unscaled time goes on to 3.5.
TEST_F(GameFixture, RunnerStepsFixedFramesWhateverTheTimeScale) {
    Run("wait 1\nframes 30");
    EXPECT_NEAR(Dump()["time"].get<double>(), 1.5, 1e-6);
    app->engine().time().timeScale = 0;
    Run("wait 2");
    EXPECT_NEAR(Dump()["time"].get<double>(), 1.5, 1e-6);
    EXPECT_NEAR(app->engine().time().unscaledTime, 3.5, 1e-6);
    EXPECT_EQ(Dump()["timeScale"], 0.0);
}

// The comment after the command is cut off, and the blank line and the comment line print nothing,
// so the whole output must parse as a single JSON object.
TEST_F(GameFixture, DumpPrintsOneLineOfJson) {
    Run("dump # a comment\n   \n# only a comment");
    std::string text = out.str();
    ASSERT_EQ(std::count(text.begin(), text.end(), '\n'), 1);
    auto j = nlohmann::json::parse(text);
    EXPECT_TRUE(j.contains("time"));
    EXPECT_TRUE(j["screens"].is_array());
    EXPECT_TRUE(j["active"].is_array());
}

// RunLine hands the problem back as a status and a message, which lets one runner go through all
// the bad lines in turn. Each `says` is only a part of the message, so the wording around it may
// change.
TEST_F(GameFixture, BadLinesNameTheProblem) {
    struct Case {
        const char* line;
        const char* says;
    };
    for (Case c :
         {Case{"jump 3", "unknown command 'jump'"}, Case{"wait soon", "wait: expects"},
          Case{"wait -1", "wait: expects"}, Case{"frames 1.5", "frames: expects"},
          Case{"tap 10", "wrong arguments"}, Case{"tap a b", "tap: expects two numbers"},
          Case{"press Nowhere/Button", "no object 'Nowhere/Button'"}, Case{"key hyper", "unknown key"},
          Case{"capture shot.jpg", "capture: expects a file name ending in .png"},
          Case{"dump extra", "wrong arguments"}}) {
        auto r = runner->RunLine(c.line);
        EXPECT_EQ(r.status, ScriptRunner::Status::Error) << c.line;
        EXPECT_NE(r.message.find(c.says), std::string::npos) << c.line << " -> " << r.message;
    }
}

TEST_F(GameFixture, ScriptExitStatusAndLineNumbers) {
    // The line after `quit` is no command: if it were read, the run would end with 2 instead of 0.
    std::istringstream good("wait 0.5\ndump\nquit\nthis line is never read\n");
    EXPECT_EQ(runner->Run(good, "good.txt"), 0);
    ::testing::internal::CaptureStderr();
    std::istringstream bad("wait 0.1\n\nfly away\n");
    EXPECT_EQ(runner->Run(bad, "bad.txt"), 2);
    std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("bad.txt:3: unknown command 'fly'"), std::string::npos) << err;
}

// A script's line may hold anything; the error line that quotes it shows its control characters
// as escapes, so the terminal is given no command and the message stays one line.
TEST_F(GameFixture, ErrorLinesShowTheScriptsControlCharactersAsEscapes) {
    struct Case {
        std::string source, line;
        const char* says;
    };
    const Case cases[] = {
        {"bad.txt", "press \x1b[2JGone", "bad.txt:1: press: no object '\\x1b[2JGone'"},
        {"bad.txt", "jump\x07", "bad.txt:1: unknown command 'jump\\x07'"},
        {"bad.txt", "press Tab\tIn\rside", "bad.txt:1: press: no object 'Tab\\tIn\\rside'"},
        {"bad.txt", "wait \xC2\x9Bxn",
         "bad.txt:1: wait: expects a number of seconds from 0 to 86400, got '\\u009bxn'"},
        {"bad\x1b]0;title\x07.txt", "jump", "bad\\x1b]0;title\\x07.txt:1: unknown command 'jump'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.says);
        // The newline is added here because it ends the script's line and is no part of the text
        // that is quoted.
        std::istringstream script(c.line + "\n");
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(runner->Run(script, c.source), 2);
        const std::string err = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(err, std::string(c.says) + "\n");
        // The one control character left is the newline that ends the message. The test for `ch >=
        // 0` matters where char is signed: bytes from 0x80 up are negative there and would be
        // counted as below 0x20.
        EXPECT_EQ(std::count_if(err.begin(), err.end(), [](char ch) { return ch >= 0 && ch < 0x20; }), 1)
            << err;
    }
}

// A folder opens as a stream with nothing in it: the run would pass having run nothing.
TEST_F(GameFixture, AScriptThatIsAFolderOrMissingIsRefused) {
    const fs::path folder =
        fs::temp_directory_path() / ("numivo-script-folder-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    struct Case {
        fs::path path;
        const char* says;
    };
    // The missing file is looked for inside a folder that does exist, so only the file itself is
    // absent.
    for (const Case& c : {Case{folder, "' is a folder, not a file of commands"},
                          Case{folder / "missing.txt", "numivo: cannot read the script '"}}) {
        SCOPED_TRACE(c.path.string());
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(runner->RunFile(c.path.string()), 2);
        const std::string err = ::testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find(c.says), std::string::npos) << err;
        EXPECT_NE(err.find(c.path.string()), std::string::npos) << err;
    }
    // Game time still at 0 shows that neither refusal ran a frame.
    EXPECT_NEAR(Dump()["time"].get<double>(), 0, 1e-9) << "nothing ran";
    fs::remove_all(folder);
}

// A script without ends of lines (a device of zeros given as the script took every byte of memory).
TEST_F(GameFixture, AScriptLineLongerThanAnyCommandIsRefusedUnread) {
    std::istringstream endless("frames 1\n" + std::string(ScriptRunner::kMaxScriptLineBytes + 10, '\0'));
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(runner->Run(endless, "zeros"), 2);
    EXPECT_EQ(
        ::testing::internal::GetCapturedStderr(),
        "zeros:2: the line is longer than " + std::to_string(ScriptRunner::kMaxScriptLineBytes) + " bytes\n");
    // `wait 0.1 ` is 9 characters, so the padding brings the line to exactly the limit, and the
    // newline is not counted. Together with the case above this pins the limit as inclusive.
    std::istringstream longest("wait 0.1 " + std::string(ScriptRunner::kMaxScriptLineBytes - 9, ' ') + "\n");
    EXPECT_EQ(runner->Run(longest, "spaces"), 0) << "a line of the longest length is read";
}

// The button is pressed by path, by a tap at its position and by a separate down, move and up. All
// three must reach the same listener, and `clicks` keeps the running total through the test.
TEST_F(GameFixture, PressGoesThroughThePointerPipeline) {
    Run("frames 1");  // the intro is up: the test button goes above it
    Engine& e = app->engine();
    GameObject* canvas = app->scene().canvasObject;
    GameObject* go = e.CreateObject("TestButton", canvas);
    go->transform().SetSizeDelta({300, 120});
    // The offset is from the canvas's centre with y pointing up, whereas `tap` counts y downwards
    // from the top: -400 here becomes 960 + 400 there.
    go->transform().SetAnchoredPosition({200, -400});
    go->AddComponent<Image>();
    auto* button = go->AddComponent<Button>();
    int clicks = 0;
    button->AddListener([&] { ++clicks; });
    Run("press Canvas/TestButton");
    EXPECT_EQ(clicks, 1);
    // The reference-pixel form: the centre is (540 + 200, 960 + 400).
    Run("tap 740 1360");
    EXPECT_EQ(clicks, 2);
    // The pointer slides by 5 and 2 units between down and up and stays well inside the 300 x 120
    // button, so it is still a click.
    Run("down 740 1360\nmove 745 1362\nup");
    EXPECT_EQ(clicks, 3);
    // A cover over it takes the press.
    GameObject* cover = e.CreateObject("Cover", canvas);
    // Stretched over the whole canvas and created after the button, the cover lies on top of it.
    // It has an Image but no Button, so the image alone is enough to stop the press.
    cover->transform().SetStretch();
    cover->AddComponent<Image>();
    Run("press Canvas/TestButton");
    EXPECT_EQ(clicks, 3);
    // The cover goes first, so the error below can only come from the button being hidden.
    cover->SetActive(false);
    go->SetActive(false);
    // A hidden button cannot be pressed: the script says so.
    auto r = runner->RunLine("press Canvas/TestButton");
    EXPECT_EQ(r.status, ScriptRunner::Status::Error);
    EXPECT_NE(r.message.find("'Canvas/TestButton' is not shown"), std::string::npos) << r.message;
    EXPECT_EQ(clicks, 3);
}

TEST_F(GameFixture, PauseResumeAndRestartKeepTheStore) {
    // The count lives in the test and the component holds only a pointer to it, because Restart
    // throws the component away with its scene and the total is read after that.
    struct PauseCounter : Component {
        int* pauses;
        explicit PauseCounter(int* p) : pauses(p) {}
        void OnApplicationPause(bool paused) override {
            // Only a call with true counts, so a pause followed by its resume adds one.
            if (paused) ++*pauses;
        }
    };
    int pauses = 0;
    app->engine().CreateObject("Counter")->AddComponent<PauseCounter>(&pauses);
    Run("pause\nresume");
    EXPECT_EQ(pauses, 1);
    // Written before the restart and read after it: the store must outlive the scene that is
    // replaced.
    app->prefs().SetInt("kept", 41);
    app->Restart();  // the old scene pauses once more on the way out
    EXPECT_EQ(pauses, 2);
    EXPECT_EQ(app->prefs().GetInt("kept", 0), 41);
    EXPECT_EQ(app->engine().Find("Counter"), nullptr);  // a fresh scene
}

TEST_F(GameFixture, InTheBackgroundFramesPassWithoutGameTimeAndInputIsRefused) {
    // The 3 s and 10 frames after `pause` add nothing, so time stays at 0.5. After `resume`, one
    // more second makes 1.5, with no catching up on what passed in the background.
    Run("wait 0.5\npause\nwait 3\nframes 10");
    EXPECT_NEAR(Dump()["time"].get<double>(), 0.5, 1e-6);
    for (const char* line : {"press IntroUI", "tap 540 960", "down 1 1", "move 2 2", "up", "key back"}) {
        auto r = runner->RunLine(line);
        EXPECT_EQ(r.status, ScriptRunner::Status::Error) << line;
        EXPECT_NE(r.message.find("the game is in the background"), std::string::npos)
            << line << " -> " << r.message;
    }
    Run("resume\nwait 1");
    EXPECT_NEAR(Dump()["time"].get<double>(), 1.5, 1e-6);
}

TEST_F(GameFixture, KeyAndGamepadLinesNameTheProblemAndWaitForTheForeground) {
    struct Case {
        const char* line;
        const char* says;
    };
    // In a combination only the unknown part is named, and a trailing plus leaves an empty name. A
    // hold of 0 seconds is refused, as are a stick value of 2 and one that is not a number.
    for (Case c :
         {Case{"hold left", "wrong arguments for 'hold'"}, Case{"hold left soon", "hold: expects a number"},
          Case{"hold left 0", "hold: expects a number"}, Case{"hold shift+hyper 1", "unknown key 'hyper'"},
          Case{"hold left+ 1", "unknown key ''"}, Case{"pad x", "pad: expects a button"},
          Case{"pad a b", "pad: expects a button"}, Case{"pad stick 1", "pad: expects 'stick X Y'"},
          Case{"pad stick 2 0", "pad: expects 'stick X Y'"}, Case{"pad stick 0 nan", "pad: expects"}}) {
        auto r = runner->RunLine(c.line);
        EXPECT_EQ(r.status, ScriptRunner::Status::Error) << c.line;
        EXPECT_NE(r.message.find(c.says), std::string::npos) << c.line << " -> " << r.message;
    }
    Run("pause");
    // These lines are well formed, so being in the background is the only reason left to refuse
    // them; even putting the stick back to its centre is refused.
    for (const char* line : {"hold left 1", "pad a", "pad stick 0 0"}) {
        auto r = runner->RunLine(line);
        EXPECT_NE(r.message.find("the game is in the background"), std::string::npos)
            << line << " -> " << r.message;
    }
    Run("resume");
    // --help names them beside the others.
    for (const char* line : {"hold NAME[+NAME...] SECONDS", "pad a|b|start", "pad stick X Y", "Start pauses"})
        EXPECT_NE(UsageText().find(line), std::string::npos) << line;
}

// The tutorial game runs from the first start's intro until its last button; a script sees it.
TEST_F(GameFixture, DumpTellsWhetherTheTutorialGameRuns) {
    EXPECT_EQ(Dump()["tutorial"], false) << "the intro is up";
    PassIntro();
    EXPECT_EQ(Dump()["tutorial"], true) << "a new player goes straight into the tutorial";
    Run("press Tutorial/SkipBtn\npress Tutorial/TutorialBtn");
    EXPECT_EQ(Dump()["tutorial"], false) << "the first real game waits on its boost offer";
    // The 1.7 s lets the intro pass. The screens must then be the title and nothing else, which
    // shows that the finished tutorial was remembered across the restart.
    Run("restart\nwait 1.7");
    EXPECT_EQ(Dump()["screens"], nlohmann::ordered_json::array({"TitleUI"}));
    EXPECT_EQ(Dump()["tutorial"], false) << "a player past the tutorial starts at the title";
}

// With --window the runner captures what a window of that size shows: the 9:16 view as large as
// fits, centred, and the backdrop carried on around it rather than black bars.
TEST(HeadlessWindow, CapturesTheWholeWindowWithTheBackdropAroundTheView) {
    struct Case {
        const char* window;  // empty: no --window
        int width, height;   // of the picture
        int barX, barY;      // a pixel beside the view; negative: the view fills the picture
    };
    // A 9:16 view 720 high is 405 wide, leaving about 437 on each side of a 1280 window, so x =
    // 100 lies in the left bar. At 1080 x 2400 the view is 1920 high with 240 above and below, so
    // y = 100 lies in the top bar. The first two sizes are exactly 9:16 and have no bars.
    const Case cases[] = {{"", 1080, 1920, -1, -1},
                          {"540x960", 540, 960, -1, -1},
                          {"1280x720", 1280, 720, 100, 360},
                          {"1080x2400", 1080, 2400, 540, 100}};
    const fs::path folder = fs::temp_directory_path() / ("numivo-window-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    for (const Case& c : cases) {
        SCOPED_TRACE(*c.window ? c.window : "no --window");
        // The script's name is given because `--headless` is refused without one; the commands
        // themselves go through the test's own runner below.
        std::vector<std::string> args = {"--headless", "--script", "s.txt", "--seed", "3"};
        if (*c.window) args.insert(args.end(), {"--window", c.window});
        ParsedOptions parsed = ParseOptions(args);
        ASSERT_TRUE(parsed.error.empty()) << parsed.error;
        GameAppConfig config = GameConfigFor(parsed.options);
        config.quiet = true;
        GameApp app(config, nullptr, [] { return std::make_unique<RecordingOsServices>(); });
        app.Boot();
        std::ostringstream out;
        ScriptRunner runner(app, out);
        // Each size writes to the same file, so the picture is loaded before the next turn
        // replaces it.
        const std::string png = (folder / "capture.png").string();
        ASSERT_EQ(runner.RunLine("frames 2").status, ScriptRunner::Status::Continue);
        auto r = runner.RunLine("capture " + png);
        ASSERT_EQ(r.status, ScriptRunner::Status::Continue) << r.message;
        SDL_Surface* loaded = IMG_Load(png.c_str());
        ASSERT_NE(loaded, nullptr);
        // Converting to RGB24 fixes the layout at three bytes a pixel in the order red, green,
        // blue, whatever the file was loaded as. The result is a surface of its own, so the loaded
        // one is freed at once and the converted one at the end of the turn.
        SDL_Surface* picture = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGB24, 0);
        SDL_FreeSurface(loaded);
        ASSERT_NE(picture, nullptr);
        EXPECT_EQ(picture->w, c.width);
        EXPECT_EQ(picture->h, c.height);
        if (c.barX >= 0) {
            // Rows are stepped by `pitch` rather than by width times 3, since SDL may pad the end
            // of a row.
            const auto* p = static_cast<const Uint8*>(picture->pixels) + c.barY * picture->pitch + c.barX * 3;
            // The backdrop's violet, not black.
            EXPECT_GT(p[2], 40) << "blue " << int(p[2]);
            EXPECT_GT(p[0] + p[1] + p[2], 100);
        }
        SDL_FreeSurface(picture);
    }
    fs::remove_all(folder);
}
