/*
 * Adds the script commands that steer the local test advertisements. Each handler checks its
 * words, looks up the running network through Network() and acts on it. The answer is a string:
 * empty when the command worked, otherwise the message saying why it did not.
 */
#include "app/ads_commands.h"

#include "app/game_app.h"
#include "app/script_runner.h"
#include "services/ads_manager.h"
#include "services/local_ad_network.h"
#include "services/native_ad_manager.h"

namespace numivo {

namespace {

// Looked up anew for each command, so registering the commands does not need the ads manager to
// exist yet. Null covers both a missing manager and a network of another kind, since dynamic_cast
// gives null for either.
LocalAdNetwork* Network() {
    AdsManager* ads = AdsManager::Instance;
    return ads ? dynamic_cast<LocalAdNetwork*>(ads->network()) : nullptr;
}

}  // namespace

void AddAdsCommands(ScriptRunner& runner, GameApp&) {
    runner.AddCommand("ads",
                      {2, 2, "ads fill on|off", [](const ScriptArgs& args) -> std::string {
                           // The words are indexed without a size check, so this relies on the 2,
                           // 2 given at registration.
                           if (args[0] != "fill") return "unknown ads setting '" + args[0] + "'";
                           if (args[1] != "on" && args[1] != "off")
                               return "expects on or off, got '" + args[1] + "'";
                           LocalAdNetwork* network = Network();
                           if (!network) return "the local test advertisement network is not running";
                           bool on = args[1] == "on";
                           network->SetFill(on);
                           // Native ads have a source of their own that must follow the same
                           // switch. Its absence is no error: the network's fill has already been
                           // set.
                           if (NativeAdManager* natives = NativeAdManager::Instance)
                               if (auto* source = dynamic_cast<LocalNativeAdSource*>(natives->source()))
                                   source->SetFill(on);
                           return {};
                       }});
    runner.AddCommand("ad", {1, 1, "ad finish|close", [](const ScriptArgs& args) -> std::string {
                                 LocalAdNetwork* network = Network();
                                 if (!network) return "the local test advertisement network is not running";
                                 if (args[0] == "finish") {
                                     if (!network->Finish()) return "no advertisement is showing";
                                 } else if (args[0] == "close") {
                                     if (!network->Close()) return "no advertisement is showing";
                                 } else {
                                     return "expects finish or close, got '" + args[0] + "'";
                                 }
                                 return {};
                             }});
}

}  // namespace numivo
