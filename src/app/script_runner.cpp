/*
 * Runs a text script against the game. RunFile opens the file and Run takes it line by line.
 * RunLine splits a line into a name and words, looks the name up in the table of commands, checks
 * the count of words and calls the handler. Handlers for player input queue it in the engine and
 * then step frames, so the game has taken it in before the next line is read. A handler answers
 * with a string: empty means success, and other text becomes an error that ends the run with
 * status 2.
 */
#include "app/script_runner.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>

#include "app/ads_commands.h"
#include "app/board_commands.h"
#include "app/bot_commands.h"
#include "app/data_commands.h"
#include "app/game_app.h"
#include "app/push_commands.h"
#include "platform/camera.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/number_text.h"
#include "platform/time.h"

namespace numivo {

namespace {
// An error line names a whole line of the script at most, however long the script's line.
constexpr std::size_t kMaxMessageBytes = 1000;

// Only text for error messages. The lookup does not read it, so a change to the table in KeyNamed
// has to be made here by hand.
constexpr const char* kKeyNames = "back, left, right, up, down, space, enter, shift, a..z, ...";

// A keyboard key by its name in a script, in any case; none for a name the game has no key for.
std::optional<Key> KeyNamed(std::string name) {
    // Built once, on the first call. Names must stand here in lower case, because the name asked
    // for is lowered before the lookup.
    static const std::map<std::string, Key, std::less<>> keys = [] {
        std::map<std::string, Key, std::less<>> m{
            {"back", Key::Escape}, {"escape", Key::Escape}, {"return", Key::Return}, {"enter", Key::Return},
            {"space", Key::Space}, {"left", Key::Left},     {"right", Key::Right},   {"up", Key::Up},
            {"down", Key::Down},   {"shift", Key::Shift},   {"f11", Key::F11}};
        // Counts on the letter keys following Key::A in alphabetical order without gaps: "c" has i
        // = 2 and becomes Key::A + 2.
        for (int i = 0; i < 26; ++i)
            m[std::string(1, static_cast<char>('a' + i))] = static_cast<Key>(static_cast<int>(Key::A) + i);
        return m;
    }();
    // The cast to unsigned char matters for bytes above 127: std::tolower has undefined behaviour
    // for a negative value other than EOF.
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    auto it = keys.find(name);
    // An empty name ends here too, which is how "hold" refuses a stray plus sign.
    if (it == keys.end()) return std::nullopt;
    return it->second;
}

}  // namespace

std::string ScriptArgs::Rest(std::size_t skip) const {
    // Walk past `skip` words of the raw text, keeping the spacing of what follows.
    std::size_t at = 0;
    // Each round moves to the start of a word and then to the blank behind it. With " a  b c" and
    // skip 1, at goes to 1, then 2; the search after the loop moves it to 4 and the result is "b
    // c". Fewer words than skip give an empty string.
    for (std::size_t i = 0; i < skip; ++i) {
        at = rest_.find_first_not_of(" \t", at);
        if (at == std::string::npos) return {};
        at = rest_.find_first_of(" \t", at);
        if (at == std::string::npos) return {};
    }
    at = rest_.find_first_not_of(" \t", at);
    if (at == std::string::npos) return {};
    // The carriage return goes as well, for scripts with Windows line ends: "a.png\r" would
    // otherwise fail the test for .png in "capture".
    std::size_t end = rest_.find_last_not_of(" \t\r");
    return rest_.substr(at, end - at + 1);
}

// The built-in commands go in first, so a command added later under the same name replaces the
// built-in one. Built-in handlers capture this, so the runner has to stay at the same address for
// as long as its commands are used.
ScriptRunner::ScriptRunner(GameApp& app, std::ostream& out) : app_(app), out_(out) {
    AddBuiltInCommands();
    AddBoardCommands(*this, app);
    AddDataCommands(*this, app);
    AddAdsCommands(*this, app);
    AddPushCommands(*this, app);
    AddBotCommands(*this, app);
}

void ScriptRunner::AddCommand(const std::string& name, Command command) {
    commands_[name] = std::move(command);
}

GameObject* FindByPath(const Engine& engine, const std::string& path) {
    if (GameObject* go = engine.Find(path)) return go;
    std::vector<const GameObject*> level(engine.roots().begin(), engine.roots().end());
    // Goes through the tree one level at a time: every object of a level is tried before any of
    // their children, which makes the shallowest match win. Within a level the first in order
    // wins. For "Tutorial/SkipBtn" the root Canvas has no such path, so its children are tried
    // next and GameUI leads to the button.
    while (!level.empty()) {
        std::vector<const GameObject*> next;
        for (const GameObject* o : level) {
            if (GameObject* go = o->Find(path)) return go;
            next.insert(next.end(), o->children().begin(), o->children().end());
        }
        level = std::move(next);
    }
    return nullptr;
}

// The number has to use up the whole text, so "1.5x" fails, and infinity and not-a-number are
// refused. The caller must not use out after false, since it may have been written already.
bool ScriptRunner::ParseNumber(const std::string& text, double& out) {
    if (text.empty()) return false;
    const char* begin = text.data();
    // A leading plus is stepped over, so "+0.5" reads as 0.5.
    if (*begin == '+') ++begin;
    auto [p, ec] = FloatFromChars(begin, text.data() + text.size(), out);
    return ec == std::errc() && p == text.data() + text.size() && std::isfinite(out);
}

// "12.5" fails because reading stops at the point, and a value too big for long long fails through
// ec. Negative numbers pass, so callers check the range themselves.
bool ScriptRunner::ParseWhole(const std::string& text, long long& out) {
    if (text.empty()) return false;
    auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && p == text.data() + text.size();
}

void ScriptRunner::StepFrames(long long frames) {
    // Stops early once the engine wants to quit; RunLine sees the same flag after the handler
    // returns and ends the script. Zero frames does nothing.
    for (long long i = 0; i < frames && !app_.engine().quitRequested(); ++i) app_.Step(kFixedFrameSeconds);
}

// Press and release each get a frame of their own, so the game runs a frame with the key down
// before it is let go.
void ScriptRunner::PressAndRelease(Key key) {
    InputState& in = app_.engine().input();
    in.QueueKeyDown(key);
    StepFrames(1);
    in.QueueKeyUp(key);
    StepFrames(1);
}

// The kind is 0 for tap, 1 for down, 2 for move and 3 for up. The numbers are tied to the calls in
// AddBuiltInCommands.
std::string ScriptRunner::PointerCommand(const ScriptArgs& args, int kind) {
    double x = 0, y = 0;
    // "up" comes without words, so args[0] and args[1] must not be read for it.
    if (kind != 3) {
        if (!ParseNumber(args[0], x) || !ParseNumber(args[1], y))
            return "expects two numbers (reference pixels), got '" + args[0] + " " + args[1] + "'";
    }
    Vec2 screen = app_.ReferenceToScreen({static_cast<float>(x), static_cast<float>(y)});
    InputState& in = app_.engine().input();
    switch (kind) {
        case 0:  // tap
            in.QueuePointerDown(screen);
            StepFrames(1);
            in.QueuePointerUp(screen);
            StepFrames(1);
            break;
        case 1:
            in.QueuePointerDown(screen);
            StepFrames(1);
            break;
        case 2:
            in.QueuePointerMove(screen);
            StepFrames(1);
            break;
        case 3:
            // Lets go where the pointer is now: after "down 100 100" and "move 300 100" the
            // release happens at the moved position.
            in.QueuePointerUp(in.mousePosition());
            StepFrames(1);
            break;
    }
    return {};
}

void ScriptRunner::AddBuiltInCommands() {
    AddCommand("wait", {1, 1, "wait SECONDS", [this](const ScriptArgs& a) -> std::string {
                            double s;
                            // The upper bound is one day and is tested before the rounding, so the
                            // count of frames stays small enough for long long.
                            if (!ParseNumber(a[0], s) || s < 0 || s > 24 * 3600)
                                return "expects a number of seconds from 0 to 86400, got '" + a[0] + "'";
                            // Rounds to the nearest frame: at 60 frames a second 0.25 gives 15
                            // frames, and 0.005 gives none.
                            StepFrames(std::llround(s * kTargetFrameRate));
                            return {};
                        }});
    AddCommand("frames", {1, 1, "frames N", [this](const ScriptArgs& a) -> std::string {
                              long long n;
                              if (!ParseWhole(a[0], n) || n < 0 || n > 24LL * 3600 * kTargetFrameRate)
                                  return "expects a whole number of frames, got '" + a[0] + "'";
                              StepFrames(n);
                              return {};
                          }});
    AddInputCommand("press", {1, -1, "press PATH", [this](const ScriptArgs& a) -> std::string {
                                  // Takes the rest of the line rather than the first word, so a
                                  // path may contain blanks.
                                  std::string path = a.Rest(0);
                                  GameObject* go = FindByPath(app_.engine(), path);
                                  if (!go) return "no object '" + path + "'";
                                  if (!go->activeInHierarchy()) return "'" + path + "' is not shown";
                                  Camera* cam = app_.engine().mainCamera();
                                  if (!cam) return "the scene has no camera";
                                  // The centre of its rectangle, where a player's finger would go.
                                  Rect r = go->transform().rect();
                                  // The object itself is not called. Its centre goes from local to
                                  // world to screen coordinates, and an ordinary pointer press is
                                  // queued at that point.
                                  Vec2 world = go->transform().LocalToWorld().Apply(r.Center());
                                  Vec2 screen = cam->WorldToScreen().Apply(world);
                                  InputState& in = app_.engine().input();
                                  in.QueuePointerDown(screen);
                                  StepFrames(1);
                                  // Uses the point worked out before the press, even if the object
                                  // has moved or gone during the frame between.
                                  in.QueuePointerUp(screen);
                                  StepFrames(1);
                                  return {};
                              }});
    AddInputCommand("tap", {2, 2, "tap X Y", [this](const ScriptArgs& a) { return PointerCommand(a, 0); }});
    AddInputCommand("down", {2, 2, "down X Y", [this](const ScriptArgs& a) { return PointerCommand(a, 1); }});
    AddInputCommand("move", {2, 2, "move X Y", [this](const ScriptArgs& a) { return PointerCommand(a, 2); }});
    AddInputCommand("up", {0, 0, "up", [this](const ScriptArgs& a) { return PointerCommand(a, 3); }});
    AddInputCommand("key", {1, 1, "key back|r|NAME", [this](const ScriptArgs& a) -> std::string {
                                std::optional<Key> key = KeyNamed(a[0]);
                                if (!key) return "unknown key '" + a[0] + "' (" + kKeyNames + ")";
                                PressAndRelease(*key);
                                return {};
                            }});
    AddInputCommand("hold", {2, 2, "hold NAME[+NAME...] SECONDS", [this](const ScriptArgs& a) -> std::string {
                                 std::vector<Key> held;
                                 // Splits at the plus signs. For "shift+left" the first round
                                 // finds the plus at 5, takes "shift" and sets at to 6; the second
                                 // finds none, takes "left" up to 10 and sets at to 11, which ends
                                 // the loop. The <= lets "shift+" yield an empty last name, which
                                 // is refused. Nothing is pressed until all names and the time are
                                 // found good.
                                 for (std::size_t at = 0; at <= a[0].size();) {
                                     std::size_t plus = std::min(a[0].find('+', at), a[0].size());
                                     std::string name = a[0].substr(at, plus - at);
                                     std::optional<Key> key = KeyNamed(name);
                                     if (!key) return "unknown key '" + name + "' (" + kKeyNames + ")";
                                     held.push_back(*key);
                                     at = plus + 1;
                                 }
                                 double s = 0;
                                 if (!ParseNumber(a[1], s) || s <= 0 || s > 3600)
                                     return "expects a number of seconds above 0, up to 3600, got '" + a[1] +
                                            "'";
                                 // Pressed together, held for whole frames (one at least), let go together.
                                 InputState& in = app_.engine().input();
                                 for (Key k : held) in.QueueKeyDown(k);
                                 // "0.5" holds for 30 frames at 60 a second. A very short time
                                 // would round to 0, so at least one frame is stepped with the
                                 // keys down.
                                 StepFrames(std::max(1LL, std::llround(s * kTargetFrameRate)));
                                 for (Key k : held) in.QueueKeyUp(k);
                                 StepFrames(1);
                                 return {};
                             }});
    AddInputCommand(
        "pad", {1, 3, "pad a|b|start|stick X Y", [this](const ScriptArgs& a) -> std::string {
                    if (a[0] == "stick") {
                        double x = 0, y = 0;
                        // The count is tested first: "pad" accepts one to three words, and a[1]
                        // and a[2] may be read only when there are three.
                        if (a.size() != 3 || !ParseNumber(a[1], x) || !ParseNumber(a[2], y) ||
                            std::fabs(x) > 1 || std::fabs(y) > 1)
                            return "expects 'stick X Y', each from -1 to 1 (right and up are positive)";
                        // The stick stays where it is put, as a thumb holds it, until moved again.
                        app_.engine().input().QueuePadStick({static_cast<float>(x), static_cast<float>(y)});
                        StepFrames(1);
                        return {};
                    }
                    static const std::map<std::string, Key, std::less<>> buttons{
                        {"a", Key::PadA}, {"b", Key::PadB}, {"start", Key::PadStart}};
                    auto it = buttons.find(a[0]);
                    // The count is checked here as well, so "pad a 1" is refused instead of the
                    // extra word being dropped.
                    if (it == buttons.end() || a.size() != 1)
                        return "expects a button (a, b, start) or 'stick X Y', got '" + a.Rest(0) + "'";
                    PressAndRelease(it->second);
                    return {};
                }});
    AddCommand("pause", {0, 0, "pause", [this](const ScriptArgs&) -> std::string {
                             app_.engine().SetApplicationPause(true);
                             return {};
                         }});
    // Must not be added with AddInputCommand: RunLine would then refuse it while the game is in
    // the background, and a script could never leave the pause.
    AddCommand("resume", {0, 0, "resume", [this](const ScriptArgs&) -> std::string {
                              app_.engine().SetApplicationPause(false);
                              return {};
                          }});
    AddCommand("capture", {1, -1, "capture FILE.png", [this](const ScriptArgs& a) -> std::string {
                               std::string path = a.Rest(0);
                               // Five characters are the shortest name plus ending, such as
                               // "a.png". The length test also has to come first, because size() -
                               // 4 would wrap around for shorter text. The ending is compared in
                               // lower case only.
                               if (path.size() < 5 || path.substr(path.size() - 4) != ".png")
                                   return "expects a file name ending in .png, got '" + path + "'";
                               std::string error;
                               if (!app_.CaptureToPng(path, error))
                                   return "cannot capture to '" + path + "': " + error;
                               return {};
                           }});
    AddCommand("dump", {0, 0, "dump", [this](const ScriptArgs&) -> std::string {
                            out_ << app_.Dump().dump() << '\n';
                            // Flushed at once, so whoever reads the output gets the report while
                            // the script is still running.
                            out_.flush();
                            return {};
                        }});
    AddCommand("quit", {0, 0, "quit", [this](const ScriptArgs&) -> std::string {
                            // Only sets a flag. RunLine turns it into Status::Quit once the
                            // handler has returned, and Run then ends with status 0.
                            quitRequested_ = true;
                            return {};
                        }});
}

ScriptRunner::LineResult ScriptRunner::RunLine(std::string_view line) {
    // The comment sign cuts the line wherever it stands, even inside a word or a path: "wait 2 #
    // two" is left as "wait 2 ".
    std::size_t hash = line.find('#');
    if (hash != std::string_view::npos) line = line.substr(0, hash);
    std::istringstream words{std::string(line)};
    std::string name;
    if (!(words >> name)) return {};
    std::vector<std::string> args;
    for (std::string w; words >> w;) args.push_back(w);
    // Only white space stands before the name, so the first match is the name itself. The rest
    // keeps the text behind it as written, for ScriptArgs::Rest; for "wait 2" it is " 2".
    std::size_t at = line.find(name);
    std::string rest(line.substr(at + name.size()));

    auto it = commands_.find(name);
    if (it == commands_.end()) return {Status::Error, "unknown command '" + name + "'"};
    const Command& cmd = it->second;
    int n = static_cast<int>(args.size());
    // A negative maxArgs lifts the upper bound. Handlers rely on this check when they read a[0] or
    // a[1] without looking at the size.
    if (n < cmd.minArgs || (cmd.maxArgs >= 0 && n > cmd.maxArgs))
        return {Status::Error, "wrong arguments for '" + name + "' (usage: " + cmd.usage + ")"};
    if (cmd.playerInput && app_.engine().applicationPaused())
        return {Status::Error, name + ": the game is in the background ('resume' first)"};
    std::string error = cmd.handler(ScriptArgs(std::move(args), std::move(rest)));
    // Comes before the test for quitting, so a failing command is reported even if the game asked
    // to quit during it.
    if (!error.empty()) return {Status::Error, name + ": " + error};
    if (quitRequested_ || app_.engine().quitRequested()) return {Status::Quit, {}};
    return {};
}

namespace {

// One line of a script, of at most kMaxScriptLineBytes: a file without an end of line (a device
// that never stops giving bytes) must not take every byte of memory. False at the end of the
// input; `tooLong` says the line did not end within the bound.
bool ReadScriptLine(std::istream& in, std::string& line, bool& tooLong) {
    line.clear();
    tooLong = false;
    char c;
    // Tells a blank line from the end of the input, and lets a last line without an end of line
    // still count.
    bool any = false;
    while (in.get(c)) {
        any = true;
        if (c == '\n') return true;
        // Tested before the byte is added: a line of exactly 65536 bytes passes, and one more byte
        // sets tooLong. The remainder of that line stays unread in the stream, so the caller has
        // to stop there.
        if (line.size() >= ScriptRunner::kMaxScriptLineBytes) {
            tooLong = true;
            return true;
        }
        line.push_back(c);
    }
    return any;
}

}  // namespace

int ScriptRunner::Run(std::istream& in, const std::string& sourceName) {
    std::string line;
    int number = 0;
    // Cleared so that a runner that ended one script with "quit" can run another.
    quitRequested_ = false;
    bool tooLong = false;
    while (ReadScriptLine(in, line, tooLong)) {
        // Blank lines and comments are counted too, so the number matches the one an editor shows.
        ++number;
        if (tooLong) {
            std::cerr << EscapeForMessage(sourceName) << ":" << number << ": the line is longer than "
                      << kMaxScriptLineBytes << " bytes\n";
            return 2;
        }
        LineResult r = RunLine(line);
        if (r.status == Status::Error) {
            // The message quotes the script, which may hold anything: a terminal gets no command.
            std::cerr << EscapeForMessage(sourceName) << ":" << number << ": "
                      << EscapeForMessage(r.message, kMaxMessageBytes) << '\n';
            return 2;
        }
        if (r.status == Status::Quit) break;
    }
    return 0;
}

int ScriptRunner::RunFile(const std::string& path) {
    // A folder opens as a stream that reads nothing, which would pass for an empty script.
    std::error_code ec;
    // With ec the check does not throw. A path that does not exist counts as no folder here and is
    // reported when opening it fails.
    if (std::filesystem::is_directory(path, ec)) {
        std::cerr << "numivo: the script '" << EscapeForMessage(path)
                  << "' is a folder, not a file of commands\n";
        return 2;
    }
    std::ifstream in(path);
    if (!in) {
        std::cerr << "numivo: cannot read the script '" << EscapeForMessage(path) << "'\n";
        return 2;
    }
    return Run(in, path);
}

}  // namespace numivo
