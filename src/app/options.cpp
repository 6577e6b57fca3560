/*
 * Turns the command line into an options record, or into a message saying what is wrong with it,
 * and holds the help text. One pass over the arguments fills the record as it goes, with two small
 * parsers turning text into whole numbers and window sizes. The first bad argument ends the pass,
 * and rules that tie two options together are checked once it is over. Nothing is printed or acted
 * on here: the outcome goes back to the caller in the returned value.
 */
#include "app/options.h"

#include <charconv>

namespace numivo {

namespace {
// Accepts plain decimal digits only, with no sign or space. After a false return `out` is not to
// be used: "12x" has already stored 12 by the time the leftover "x" is noticed.
bool ParseU64(const std::string& s, std::uint64_t& out) {
    if (s.empty() || s[0] == '-' || s[0] == '+') return false;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    // Both halves are needed: the error code catches text with no leading digit and numbers over
    // 64 bits, the end pointer catches trailing characters.
    return ec == std::errc() && p == s.data() + s.size();
}
// Splits at the first 'x', so "540x960" gives 540 and 960, while "540x960x2" fails because "960x2"
// is not a whole number. A missing side, as in "x960", fails as empty text. `w` and `h` are
// written only on success, so the caller's earlier values survive a bad size.
bool ParseSize(const std::string& s, int& w, int& h) {
    std::size_t x = s.find('x');
    if (x == std::string::npos) return false;
    std::uint64_t a, b;
    if (!ParseU64(s.substr(0, x), a) || !ParseU64(s.substr(x + 1), b)) return false;
    // The limits themselves are allowed, from 90x160 up to 16384 a side. Checking before the casts
    // keeps both values well within an int.
    if (a < 90 || b < 160 || a > 16384 || b > 16384) return false;
    w = static_cast<int>(a);
    h = static_cast<int>(b);
    return true;
}
}  // namespace

// Written by hand, not derived from the parser: an option added, renamed or given another default
// must be changed here too. The adjacent literals join into one string, so each line carries its
// own "\n".
std::string UsageText() {
    return "usage: numivo [options]\n"
           "  Plays Numivo in a window. Mouse: drag to aim, release to shoot. Keys: Left/Right turn the\n"
           "  aim (Shift: slowly), Space or Enter shoots, Esc is back, F11 fullscreen. Gamepad: the left\n"
           "  stick turns the aim, A shoots, B is back, Start pauses.\n"
           "\n"
           "options:\n"
           "  --headless            run without a window or sound device (needs --script)\n"
           "  --script FILE         run the commands of FILE, one per line (headless)\n"
           "  --data DIR            keep the player's data (DIR/prefs.sqlite) and every other file of the\n"
           "                        game in DIR instead of the user's data folder; DIR is made if missing\n"
           "  --prefs FILE          keep the player's data in FILE instead; the other files stay in the\n"
           "                        data folder (DIR with --data)\n"
           "  --mute                open no sound device: the game plays without sound\n"
           "  --seed N              fix the random source (N > 0)\n"
           "  --clock T             start the local clock at T (YYYY-MM-DDTHH:MM:SS) and let it run on\n"
           "  --window WxH          window size in pixels (default 540x960); headless, the size of the\n"
           "                        captures: the game's 9:16 view fitted inside, the backdrop around it\n"
           "                        (default: the 1080x1920 view alone)\n"
           "  --fullscreen          start in fullscreen\n"
           "  --frame-stats FILE    write a line per second to FILE (window game): frames, the median,\n"
           "                        99th percentile and longest frame time, and the processor time used\n"
           "  --renderer R          how the window is drawn: auto (the default: on the GPU when there is\n"
           "                        a real GPU driver, else on the processor), software (always on the\n"
           "                        processor) or accelerated (SDL's GPU renderer whatever its driver);\n"
           "                        the log's first lines and each --frame-stats line name the one used\n"
           "  --log-startup         write a line to standard error when the first picture is on screen and\n"
           "                        one when the title is (window game): milliseconds since the program\n"
           "                        started, and the wall clock in milliseconds since 1970\n"
           "  --help                show this text\n"
           "  --version             show the version\n"
           "\n"
           "script lines (--script; one a line, '#' starts a comment; X Y in pixels of 1080 x 1920 from\n"
           "the top left; a frame is 1/60 s):\n"
           "  time      wait SECONDS · frames N · pause · resume (the game in the background) · quit\n"
           "  pointer   press PATH · tap X Y · down X Y · move X Y · up · tap-cell INDEX · shoot DEGREES\n"
           "  keys      key NAME (pressed and let go: back, left, right, space, enter, shift, a..z, ...)\n"
           "            hold NAME[+NAME...] SECONDS (held together, e.g. hold shift+left 0.5)\n"
           "  gamepad   pad a|b|start (pressed and let go) · pad stick X Y (the left stick, each -1..1,\n"
           "            right and up positive; it stays put until moved again)\n"
           "  board     place INDEX NUM [coin] · fire INDEX NUM [coin] · launcher CURRENT NEXT\n"
           "  looking   capture FILE.png · dump\n"
           "  data      pref-set KEY TEXT · pref-set-int KEY N · pref-delete KEY · restart\n"
           "  services  ads fill on|off · ad finish|close · push TYPE VERSION COIN [MESSAGE]\n"
           "  player    bot SECONDS [SEED [earn]] (the random player)\n"
           "\n"
           "exit status: 0 when the game or the script ends; 1 when the window cannot be opened; 2 for a\n"
           "bad command line or script; 3 when a game is already running on the same player's data (one\n"
           "game at a time plays a store; a runner with a --data DIR of its own runs beside it)\n";
}

// Every element is read as an option, so `args` must not include the program's name. When `error`
// is set, the options hold only what was read before the failure, so look at it first. Given
// twice, an option that takes a value keeps the last one.
ParsedOptions ParseOptions(const std::vector<std::string>& args) {
    ParsedOptions r;
    AppOptions& o = r.options;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Takes the next argument as the current option's value and steps `i` over it, so the loop
        // doesn't read it as an option. With "--seed 7 --mute", `i` goes from 0 to 1 here and the
        // loop moves on to 2. The value is taken whatever it looks like, even with leading dashes.
        // On failure the error is already set and the caller just returns.
        auto value = [&](std::string& out) {
            if (i + 1 >= args.size()) {
                r.error = a + " needs a value";
                return false;
            }
            out = args[++i];
            return true;
        };
        std::string v;
        // Parsing goes on after this, so a bad argument further along is still reported.
        if (a == "--help" || a == "-h") {
            o.help = true;
        } else if (a == "--version") {
            o.version = true;
        } else if (a == "--headless") {
            o.headless = true;
        } else if (a == "--fullscreen") {
            o.fullscreen = true;
        } else if (a == "--log-startup") {
            o.logStartup = true;
        } else if (a == "--mute") {
            o.mute = true;
        } else if (a == "--frame-stats") {
            if (!value(o.frameStats)) return r;
            if (o.frameStats.empty()) {
                r.error = "--frame-stats needs a file name";
                return r;
            }
        } else if (a == "--renderer") {
            if (!value(v)) return r;
            if (v == "auto") {
                o.renderer = AppOptions::Renderer::Auto;
            } else if (v == "software") {
                o.renderer = AppOptions::Renderer::Software;
            } else if (v == "accelerated") {
                o.renderer = AppOptions::Renderer::Accelerated;
            } else {
                r.error = "--renderer needs auto, software or accelerated, not '" + v + "'";
                return r;
            }
        } else if (a == "--script") {
            if (!value(o.script)) return r;
        } else if (a == "--prefs") {
            if (!value(o.prefs)) return r;
            if (o.prefs.empty()) {
                r.error = "--prefs needs a file name";
                return r;
            }
        } else if (a == "--data") {
            if (!value(o.data)) return r;
            if (o.data.empty()) {
                r.error = "--data needs a folder name";
                return r;
            }
        } else if (a == "--seed") {
            if (!value(v)) return r;
            std::uint64_t n;
            // `n` is read only once the parse has succeeded, so it needs no starting value.
            if (!ParseU64(v, n) || n == 0) {
                r.error = "--seed needs a whole number above 0, not '" + v + "'";
                return r;
            }
            o.seed = n;
        } else if (a == "--clock") {
            if (!value(v)) return r;
            // A time that can't be parsed leaves `clock` empty, which is how the failure shows
            // below.
            o.clock = LocalDateTime::Parse(v);
            if (!o.clock) {
                r.error = "--clock needs a local time like 2026-12-22T23:00:00, not '" + v + "'";
                return r;
            }
        } else if (a == "--window") {
            if (!value(v)) return r;
            if (!ParseSize(v, o.windowWidth, o.windowHeight)) {
                r.error = "--window needs a size like 540x960, not '" + v + "'";
                return r;
            }
            // Tells a size that was asked for from the default, even when the two are equal. The
            // help text promises headless captures a different default from the window's.
            o.windowGiven = true;
        } else {
            r.error = "unknown option '" + a + "'";
            return r;
        }
    }
    // Checked after the loop because options may come in any order: "--script FILE --headless" is
    // as good as the reverse. Asking for help or the version excuses the missing script. This line
    // and the next need opposite values of `headless`, so neither can overwrite the other's
    // message.
    if (o.headless && o.script.empty() && !o.help && !o.version) r.error = "--headless needs --script FILE";
    if (!o.headless && !o.script.empty()) r.error = "--script runs only with --headless";
    return r;
}

}  // namespace numivo
