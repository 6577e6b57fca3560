// The addresses, keys and unit ids of the outside services. They live in one file shipped with the
// program (config/numivo_config.json), read once at start; a missing or damaged file leaves the
// values empty, with a message, and the services carry on with what they have. The file is looked
// for next to the program, not in the working folder, so the game finds it wherever it is started
// from (see Places).
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace numivo {

struct ServiceConfig {
    std::string storeLink;
    std::string privacyPolicy;
    std::string termsOfService;
    std::string supportMail;
    std::string reefstackPage;
    std::string mareviaPage;
    std::string adSdkKey;
    std::string interstitialUnit;
    std::string interstitialLongUnit;
    std::string rewardedUnit;
    std::string bannerUnit;
    std::vector<std::string> testDeviceIds;
    std::array<std::string, 3> nativeUnits;
    std::vector<std::string> nativeTestDeviceIds;
    std::string pushApplicationId;
    std::string analyticsKey;

    // Reads the values from JSON text; a value of the wrong type or form, or longer than 2048
    // bytes, is reported and left empty. The support address is one bare mailbox (local@domain)
    // or none. `source` names the text in messages.
    static ServiceConfig Parse(std::string_view json, std::string_view source);
    static constexpr const char* kFileName = "numivo_config.json";
    // Where the file is looked for, in order, for a program in programFolder: next to it
    // (config/), in an installed game's shared files (../share/numivo/config/), and, only for the
    // build tree's own programs (or when the folder is unknown), the source tree's config/.
    static std::vector<std::string> Places(const std::string& programFolder);
    // Reads the first file of Places (once; later calls return the same values). With none, one
    // line says where it was looked for, and the values stay empty.
    static const ServiceConfig& Get();
};

}  // namespace numivo
