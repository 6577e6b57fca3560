/*
 * Hooks a push command and a push dump field to the plugin manager, which both lambdas look up
 * only when they run, so registering them does not need the manager to exist yet.
 */
#include "app/push_commands.h"

#include "app/dump.h"
#include "app/game_app.h"
#include "app/script_runner.h"
#include "services/local_push.h"
#include "services/plugin_manager.h"

namespace numivo {

void AddPushCommands(ScriptRunner& runner, GameApp&) {
    runner.AddCommand(
        "push",
        {3, -1, "push TYPE VERSION COIN [MESSAGE]", [](const ScriptArgs& args) -> std::string {
             PluginManager* plugin = PluginManager::Instance;
             // The cast gives null for a null push() as well as for another kind of service, so
             // the one test below covers no manager, no service and a service that is not local.
             auto* local = plugin ? dynamic_cast<LocalPushService*>(plugin->push()) : nullptr;
             if (!local) return "the local push service is not running";
             PushNotification n;
             n.body = args.Rest(3);
             n.additionalData = nlohmann::json{{"type", args[0]}, {"version", args[1]}, {"coin", args[2]}};
             local->Deliver(std::move(n));
             return {};
         }});
}

void RegisterPushDump(DumpRegistry& dump) {
    dump.Set("push", []() -> nlohmann::ordered_json {
        PluginManager* plugin = PluginManager::Instance;
        if (!plugin) return nullptr;
        nlohmann::ordered_json push;
        push["type"] = plugin->PushType();
        push["version"] = plugin->PushVersion();
        push["message"] = plugin->PushMessage();
        push["coin"] = plugin->PushCoin();
        push["id"] = plugin->PushID();
        return push;
    });
}

}  // namespace numivo
