// The addresses, keys and unit ids of the outside services. They live in one file of the build
// (config/numivo_config.json), read once at start; a missing or damaged file leaves the values
// empty, with a message, and the services carry on with what they have.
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
    // Reads the build's file (once; later calls return the same values).
    static const ServiceConfig& Get();
};

}  // namespace numivo
