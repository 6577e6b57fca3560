// Services of the operating system that the game uses: opening an address in the browser or the
// mail application (and learning whether one took it), quitting, the device's model and OS
// strings, the local clock and a random source. The clock and the random source are injectable so
// that tests and scripts repeat exactly.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace numivo {

// A local date and time (the device's own time zone), to the second.
struct LocalDateTime {
    int year = 1970, month = 1, day = 1;  // month 1..12, day 1..31
    int hour = 0, minute = 0, second = 0;
    bool operator==(const LocalDateTime&) const = default;
    // Seconds since 1970-01-01 00:00:00 counted on the local calendar (no time-zone shift).
    std::int64_t LocalEpochSeconds() const;
    // Whole days since 1970-01-01 on the local calendar.
    std::int64_t LocalDayNumber() const;
    static LocalDateTime FromLocalEpochSeconds(std::int64_t seconds);
    // Parses "YYYY-MM-DDTHH:MM:SS" (a space also separates date and time); nullopt when invalid.
    static std::optional<LocalDateTime> Parse(std::string_view text);
    // "YYYY-MM-DDTHH:MM:SS".
    std::string ToString() const;
};

// The local clock. By default it reads the system's local time; once fixed with SetFixedStart it
// starts at that time and runs on with the frames (Advance), so a script sees midnight pass at
// exactly the frame it expects.
class Clock {
public:
    LocalDateTime Now() const;
    std::int64_t NowLocalEpochSeconds() const;
    void SetFixedStart(const LocalDateTime& start);
    bool fixed() const { return fixed_; }
    // Called by the engine each frame with the unscaled frame time.
    void Advance(double seconds);

private:
    bool fixed_ = false;
    // The fixed clock in whole local epoch seconds plus the part of a second the frames have added:
    // in one double of epoch seconds, sixty frames of 1/60 s fall short of the next second.
    std::int64_t fixedWhole_ = 0;
    double fixedFraction_ = 0;
};

// A seedable random source with a fully specified algorithm (the same numbers on every platform
// and standard library for the same seed).
class Random {
public:
    explicit Random(std::uint64_t seed = 0);  // 0: seeded from the system's entropy
    void Seed(std::uint64_t seed);
    std::uint64_t seed() const { return seed_; }
    std::uint64_t NextU64();
    // A uniform integer in [minInclusive, maxExclusive); minInclusive when the range is empty.
    int Range(int minInclusive, int maxExclusive);
    // A uniform float in [minInclusive, maxInclusive].
    float Range(float minInclusive, float maxInclusive);
    // A uniform float in [0, 1].
    float value();

private:
    std::uint64_t seed_ = 0;
    std::uint64_t state_[4] = {};
};

// What became of an address handed to the system (OsServices::OpenURLFollowed).
enum class UrlOpening {
    Pending,     // the system is still looking for an application
    Opened,      // an application took it, or the system cannot tell
    NotHandled,  // nothing took it: refused, or nothing on this system opens such addresses
};

class OsServices {
public:
    virtual ~OsServices() = default;
    // Opens an http(s) or mailto address with the system's application; false when it could not
    // be handed over.
    virtual bool OpenURL(std::string_view url) = 0;
    // Opens the address as OpenURL does and returns a number to follow it with UrlOpeningOf; 0
    // when it could not be handed over at all.
    virtual std::uint32_t OpenURLFollowed(std::string_view url) { return OpenURL(url) ? 1 : 0; }
    // What became of a followed address. Never blocks: a screen waiting for the answer asks once
    // a frame. Where the system cannot tell, an address handed over counts as opened.
    virtual UrlOpening UrlOpeningOf(std::uint32_t followed) {
        return followed ? UrlOpening::Opened : UrlOpening::NotHandled;
    }
    virtual std::string DeviceModel() const = 0;
    virtual std::string OperatingSystem() const = 0;
    // A folder the game may write temporary files into (ends without a separator).
    virtual std::string TemporaryCachePath() const = 0;
    // The user's data folder for the game (ends without a separator).
    virtual std::string PersistentDataPath() const = 0;
    // Whether the device can give haptic pulses (a phone can; a desktop cannot).
    virtual bool HasVibrator() const { return false; }
    // One haptic pulse; nothing where there is no vibrator.
    virtual void Vibrate(long /*milliseconds*/) {}
    // Puts text on the system clipboard; false where there is none or it refused.
    virtual bool SetClipboardText(std::string_view /*text*/) { return false; }
    // Whether this is the desktop's own session of the game, whose reminders are kept in its data
    // folder and shown by the desktop's notification service; elsewhere (the tests, the headless
    // runner, the browser) they live in memory and are shown in the game only.
    virtual bool IsDesktopSession() const { return false; }
};

// Records what it is asked and opens nothing: the headless runner and the tests use it.
class RecordingOsServices final : public OsServices {
public:
    explicit RecordingOsServices(std::string dataPath = {}, std::string cachePath = {});
    bool OpenURL(std::string_view url) override;
    // Every address it was given counts as opened, or, with nothingHandlesUrls, as one that
    // nothing on this system opens (as on a desktop without a mail program).
    UrlOpening UrlOpeningOf(std::uint32_t followed) override {
        if (followed == 0 || nothingHandlesUrls) return UrlOpening::NotHandled;
        return UrlOpening::Opened;
    }
    std::string DeviceModel() const override { return deviceModel; }
    std::string OperatingSystem() const override { return operatingSystem; }
    std::string TemporaryCachePath() const override { return cachePath_; }
    std::string PersistentDataPath() const override { return dataPath_; }
    // Pretends to be a phone, so tests see the pulses the game asks for.
    bool HasVibrator() const override { return true; }
    void Vibrate(long milliseconds) override { vibrations.push_back(milliseconds); }
    bool SetClipboardText(std::string_view text) override {
        clipboard = std::string(text);
        return true;
    }

    std::vector<std::string> openedUrls;
    bool nothingHandlesUrls = false;
    std::string clipboard;
    std::vector<long> vibrations;
    std::string deviceModel = "Headless";
    std::string operatingSystem = "Linux (headless)";

private:
    std::string dataPath_;
    std::string cachePath_;
};

// Only addresses a browser or mail application opens are handed over: a "file:" or "javascript:"
// address, or a bare command, from a server message must never run anything on the player's
// machine. Returns why an address is refused, or an empty string.
std::string WhyAddressRefused(std::string_view url);
// An address in a message: one line, of bounded length, whatever the address holds.
std::string PrintableAddress(std::string_view url);

// The folder of the running program's own executable file (links resolved, no separator at the
// end), where files shipped with the program are found whatever the working folder; empty when
// the system cannot tell. Needs no SDL_Init. In the browser: /numivo, where the page puts them.
std::string ProgramFolder();

// The executable file of a program by its bare name in a PATH-style list of folders; nullopt when
// there is none. Only absolute folders count (an empty or relative entry would be the working
// folder, and nothing is ever run from there), and a name with a slash is refused. The browser
// runs no programs: there it is always nullopt.
std::optional<std::string> FindProgramOnPath(std::string_view program, std::string_view pathList);

// The desktop's services through SDL and the desktop's opener: the browser or mail application,
// and the data folder given (made if missing) or else SDL's pref path, the user's data folder.
class DesktopOsServices final : public OsServices {
public:
    explicit DesktopOsServices(std::string dataFolder = {});
    ~DesktopOsServices() override;
    DesktopOsServices(const DesktopOsServices&) = delete;
    DesktopOsServices& operator=(const DesktopOsServices&) = delete;
    bool OpenURL(std::string_view url) override;
    std::uint32_t OpenURLFollowed(std::string_view url) override;
    UrlOpening UrlOpeningOf(std::uint32_t followed) override;
    std::string DeviceModel() const override;
    std::string OperatingSystem() const override;
    std::string TemporaryCachePath() const override;
    std::string PersistentDataPath() const override;
    bool SetClipboardText(std::string_view text) override;
    bool IsDesktopSession() const override { return true; }

private:
    // An address given to the desktop's opener, whose exit says whether an application took it.
    struct Opening {
        std::uint32_t id = 0;
        int process = 0;  // the opener's process id; 0 once its end is collected
        UrlOpening state = UrlOpening::Pending;
        std::string address;  // printable, for the message when nothing takes it
    };
    void CollectOpeners();

    std::string dataPath_;
    std::vector<Opening> openings_;
    std::uint32_t nextOpening_ = 1;
};

// The browser's services (os_web.cpp, the web build only): an address opens in a new tab, the
// clipboard is the page's, the data folder is /data (the page keeps it in IndexedDB), and the
// device strings are the browser's own.
class WebOsServices final : public OsServices {
public:
    bool OpenURL(std::string_view url) override;
    std::string DeviceModel() const override;
    std::string OperatingSystem() const override;
    std::string TemporaryCachePath() const override { return "/tmp"; }
    std::string PersistentDataPath() const override { return "/data"; }
    bool SetClipboardText(std::string_view text) override;
};

}  // namespace numivo
