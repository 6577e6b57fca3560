/*
 * Turns the settings' JSON text into checked values. Get walks the list from Places, takes the
 * first regular file and hands its text to Parse, which reads each field through a Reader: At
 * finds the node by its dotted path, then Text or List applies the field's form check. A value
 * that fails costs only itself: it is logged with the source and path, and the remaining fields
 * are still read. Get keeps its result in a function-local static, so the search and its messages
 * happen once.
 */
#include "services/service_config.h"

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/json_text.h"
#include "platform/log.h"
#include "platform/os.h"

namespace numivo {

namespace {

using nlohmann::json;

// Longer than any address, key or id the services take; a value past it is a damaged file.
constexpr std::size_t kMaxTextBytes = 2048;

// An empty text passes, so callers check the length themselves. Only one letter case is accepted
// per call: "ab" fails when `upper` is set.
bool IsHex(std::string_view s, bool upper) {
    for (char c : s) {
        bool digit = c >= '0' && c <= '9';
        bool letter = upper ? (c >= 'A' && c <= 'F') : (c >= 'a' && c <= 'f');
        if (!digit && !letter) return false;
    }
    return true;
}

bool IsGroupedId(std::string_view s) {
    // The groups add up to 32 digits and four hyphens join them, so a full id has 36 characters.
    // The first group ends at 8, the hyphen sits at s[8] and the second group covers 9 to 12.
    static constexpr std::size_t kGroups[] = {8, 4, 4, 4, 12};
    std::size_t at = 0;
    for (std::size_t i = 0; i < 5; ++i) {
        if (i > 0) {
            if (at >= s.size() || s[at] != '-') return false;
            ++at;
        }
        // The length is tested before substr, because a shortened last group would still pass
        // IsHex.
        if (at + kGroups[i] > s.size() || !IsHex(s.substr(at, kGroups[i]), false)) return false;
        at += kGroups[i];
    }
    // Text left over after the fifth group fails here.
    return at == s.size();
}

// Holds a reference to the parsed root and a view of the source name, so a Reader must not outlive
// either of them.
struct Reader {
    const json& root;
    std::string_view source;

    // Follows a dotted path one key at a time and returns null at the first step that is missing
    // or not an object. For "ads.sdkKey" the dot is at 3, so "ads" is looked up first; start
    // becomes 4, no further dot is found, and "sdkKey" is the last key.
    const json* At(std::string_view path) const {
        const json* node = &root;
        std::size_t start = 0;
        while (start <= path.size()) {
            std::size_t dot = path.find('.', start);
            std::string key(
                path.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start));
            // Must come before the lookup below: operator[] on a const json has undefined
            // behaviour for a key that is not there.
            if (!node->is_object() || !node->contains(key)) return nullptr;
            node = &(*node)[key];
            if (dot == std::string_view::npos) break;
            start = dot + 1;
        }
        return node;
    }

    void Warn(std::string_view path, std::string_view why) const {
        LogWarning(std::string(source) + ": " + std::string(path) + " " + std::string(why));
    }

    // A text value; `valid` checks its form (empty result when it fails).
    template <class Check>
    std::string Text(std::string_view path, Check valid, std::string_view form) const {
        const json* node = At(path);
        if (!node || !node->is_string()) {
            Warn(path, "is missing or not a text");
            return {};
        }
        std::string value = node->get<std::string>();
        // Tested before the form check, so an oversized value is neither scanned nor quoted in the
        // log. Exactly 2048 bytes still pass.
        if (value.size() > kMaxTextBytes) {
            Warn(path, "is longer than " + std::to_string(kMaxTextBytes) + " bytes; it is left empty");
            return {};
        }
        if (!valid(value)) {
            Warn(path,
                 std::string("is not ") + std::string(form) + ": \"" + EscapeForMessage(value, 100) + "\"");
            return {};
        }
        return value;
    }
    std::string Text(std::string_view path) const {
        return Text(
            path, [](const std::string& v) { return !v.empty(); }, "a non-empty text");
    }
    template <class Check>
    std::vector<std::string> List(std::string_view path, Check valid, std::string_view form) const {
        std::vector<std::string> out;
        const json* node = At(path);
        if (!node || !node->is_array()) {
            Warn(path, "is missing or not a list");
            return out;
        }
        // A bad entry is left out with its own warning and the others keep their order, so the
        // result can be shorter than the list in the file.
        for (const json& item : *node) {
            if (item.is_string() && item.get_ref<const std::string&>().size() > kMaxTextBytes)
                Warn(path,
                     "has an entry longer than " + std::to_string(kMaxTextBytes) + " bytes; it is left out");
            else if (item.is_string() && valid(item.get<std::string>()))
                out.push_back(item.get<std::string>());
            else
                Warn(path, std::string("has an entry that is not ") + std::string(form));
        }
        return out;
    }
};

bool IsAddress(const std::string& v) {
    return v.rfind("https://", 0) == 0 || v.rfind("http://", 0) == 0;
}
bool IsUnitId(const std::string& v) {
    return v.size() == 16 && IsHex(v, false);
}
bool IsSdkKey(const std::string& v) {
    if (v.size() != 86) return false;
    for (char c : v)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
              c == '-'))
            return false;
    return true;
}
bool IsNativeUnit(const std::string& v) {
    // publisher/slot: "ca-app-pub-" + 16 digits + "/" + 10 digits
    if (v.size() != 38 || v.rfind("ca-app-pub-", 0) != 0 || v[27] != '/') return false;
    // The prefix takes 11 characters, so the first digits fill 11 to 26, the slash sits at 27 and
    // the last ten digits fill 28 to 37. The size test above keeps these indexes in range.
    for (std::size_t i = 11; i < v.size(); ++i)
        if (i != 27 && (v[i] < '0' || v[i] > '9')) return false;
    return true;
}
bool IsAnalyticsKey(const std::string& v) {
    if (v.size() != 20) return false;
    for (char c : v)
        if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
    return true;
}
// The hex digits must be upper-case here, whereas IsUnitId and IsGroupedId take lower-case ones.
bool IsNativeTestDevice(const std::string& v) {
    return v == "SIMULATOR" || (v.size() == 32 && IsHex(v, true));
}

bool IsAsciiLetterOrDigit(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// The support address becomes the support mail's mailto: link, so it must be one bare mailbox,
// local@domain, and nothing a mail program could read as more of the link: no "?", "&", "#" or
// "%" (headers such as cc and bcc), no spaces, quotes, angle brackets or control characters.
bool IsMailbox(const std::string& v) {
    const std::size_t at = v.find('@');
    // Exactly one "@" is allowed, so the split below has a single possible reading.
    if (v.size() > 254 || at == std::string::npos || v.find('@', at + 1) != std::string::npos) return false;
    const std::string_view local = std::string_view(v).substr(0, at);
    const std::string_view domain = std::string_view(v).substr(at + 1);
    if (local.empty() || local.size() > 64 || local.front() == '.' || local.back() == '.' ||
        local.find("..") != std::string_view::npos)
        return false;
    for (char c : local)
        if (!IsAsciiLetterOrDigit(c) && std::string_view(".!$*+-/=^_{|}~").find(c) == std::string_view::npos)
            return false;
    // Labels of letters, digits and inner hyphens, at least two of them.
    if (domain.size() > 253 || domain.find('.') == std::string_view::npos) return false;
    std::size_t start = 0;
    // The bound includes the end so that a trailing dot is caught: in "ab.cd." the last dot is at
    // 5, start becomes 6, equal to the size, and the empty label found there is rejected.
    while (start <= domain.size()) {
        std::size_t dot = domain.find('.', start);
        std::string_view label = domain.substr(start, dot == std::string_view::npos ? dot : dot - start);
        if (label.empty() || label.size() > 63 || label.front() == '-' || label.back() == '-') return false;
        for (char c : label)
            if (!IsAsciiLetterOrDigit(c) && c != '-') return false;
        if (dot == std::string_view::npos) break;
        start = dot + 1;
    }
    return true;
}

}  // namespace

ServiceConfig ServiceConfig::Parse(std::string_view text, std::string_view source) {
    ServiceConfig c;
    std::string problem;
    json root = ParseOutsideJson<json>(text, &problem);
    // At needs an object to look keys up in. Text that does not parse, or that holds another kind
    // of JSON such as a list, therefore gives up on the whole configuration, with an error instead
    // of the per-field warnings.
    if (root.is_discarded() || !root.is_object()) {
        // Too deep is worth naming: the text may look like the settings' object at a glance.
        const std::string what = JsonNestsWithin(text) ? "not a JSON object" : "it " + problem;
        LogError(std::string(source) + ": " + what + "; the outside services run without their settings");
        return c;
    }
    Reader r{root, source};
    c.storeLink = r.Text("storeLink", IsAddress, "an http(s) address");
    c.privacyPolicy = r.Text("privacyPolicy", IsAddress, "an http(s) address");
    c.termsOfService = r.Text("termsOfService", IsAddress, "an http(s) address");
    c.supportMail = r.Text("supportMail", IsMailbox,
                           "one mailbox, local@domain, without ?, &, #, %, spaces, quotes or <>");
    c.reefstackPage = r.Text("crossPromotion.reefstack", IsAddress, "an http(s) address");
    c.mareviaPage = r.Text("crossPromotion.marevia", IsAddress, "an http(s) address");
    c.adSdkKey = r.Text("ads.sdkKey", IsSdkKey, "86 letters, digits, '_' or '-'");
    c.interstitialUnit = r.Text("ads.interstitialUnit", IsUnitId, "16 lower-case hex digits");
    c.interstitialLongUnit = r.Text("ads.interstitialLongUnit", IsUnitId, "16 lower-case hex digits");
    c.rewardedUnit = r.Text("ads.rewardedUnit", IsUnitId, "16 lower-case hex digits");
    c.bannerUnit = r.Text("ads.bannerUnit", IsUnitId, "16 lower-case hex digits");
    c.testDeviceIds = r.List("ads.testDeviceIds", IsGroupedId, "an 8-4-4-4-12 hex id");
    std::vector<std::string> natives = r.List("ads.nativeUnits", IsNativeUnit, "a publisher/slot id");
    // Counts what List kept, so a malformed entry also triggers this. The copy below stops at
    // three or at the end of the list, whichever comes first, and slots without an id stay empty.
    if (natives.size() != 3) r.Warn("ads.nativeUnits", "should hold three unit ids");
    for (std::size_t i = 0; i < 3 && i < natives.size(); ++i) c.nativeUnits[i] = natives[i];
    c.nativeTestDeviceIds =
        r.List("ads.nativeTestDeviceIds", IsNativeTestDevice, "SIMULATOR or 32 hex digits");
    c.pushApplicationId = r.Text("push.applicationId", IsGroupedId, "an 8-4-4-4-12 hex id");
    c.analyticsKey = r.Text("analytics.key", IsAnalyticsKey, "20 upper-case letters and digits");
    return c;
}

// The order is the priority, since Get stops at the first regular file.
std::vector<std::string> ServiceConfig::Places(const std::string& programFolder) {
    namespace fs = std::filesystem;
    std::vector<std::string> places;
    if (!programFolder.empty()) {
        const fs::path folder(programFolder);
        places.push_back((folder / "config" / kFileName).string());
        // lexically_normal folds the ".." in the text alone, without touching the disk: from
        // /usr/bin the folder becomes /usr/share/numivo/config.
        places.push_back(
            (folder / ".." / "share" / "numivo" / "config" / kFileName).lexically_normal().string());
    }
    // Only the build tree's own programs may read the source tree: a program copied or installed
    // elsewhere has its file next to it, or none.
    std::error_code ec;
    // With `ec` given, equivalent reports a failure by returning false and does not throw, so a
    // build folder that does not exist simply does not match.
    if (programFolder.empty() || fs::equivalent(programFolder, NUMIVO_BUILD_FOLDER, ec))
        places.push_back(NUMIVO_SOURCE_CONFIG_FILE);
    return places;
}

const ServiceConfig& ServiceConfig::Get() {
    // The initializer runs once, even when several threads call Get together. A file changed after
    // the first call is not read again.
    static const ServiceConfig config = [] {
        const std::vector<std::string> places = Places(ProgramFolder());
        for (const std::string& place : places) {
            std::error_code ec;
            // Skips missing places and folders alike; `ec` keeps a failed lookup from throwing.
            if (!std::filesystem::is_regular_file(place, ec)) continue;
            std::ifstream in(place, std::ios::binary);
            std::ostringstream text;
            text << in.rdbuf();
            // A file that could not be opened leaves the stream failed. The search ends there with
            // empty values and does not fall through to a later place.
            if (!in) {
                LogError("cannot read " + place + "; the outside services run without their settings");
                return ServiceConfig{};
            }
            // The first file found decides: if Parse rejects it, the later places are still not
            // tried.
            return Parse(text.str(), place);
        }
        std::string looked;
        for (const std::string& place : places) looked += (looked.empty() ? "" : ", ") + place;
        LogWarning(std::string("no ") + kFileName + " (looked for " + looked +
                   "); the outside services run with the built-in defaults");
        return ServiceConfig{};
    }();
    return config;
}

}  // namespace numivo
