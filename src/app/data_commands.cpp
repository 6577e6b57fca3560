/*
 * Registers callbacks that run later, when a script issues a command or a dump is asked for. The
 * dump fields read live state: balances through the current GameDataManager instance, preferences
 * through the engine. The commands act on the GameApp, answering with an empty string on success
 * or a message when an argument is refused. Both sides keep plain pointers, so the engine and the
 * app must outlive what is registered here.
 */
#include "app/data_commands.h"

#include <cstdint>
#include <limits>
#include <string>
#include <variant>

#include "app/dump.h"
#include "app/game_app.h"
#include "app/script_runner.h"
#include "data/enc_dec.h"
#include "data/game_data_manager.h"
#include "platform/engine.h"
#include "platform/prefs.h"

namespace numivo {

namespace {

using json = nlohmann::ordered_json;

// Stored text may be any bytes (a damaged store, a hand-made one); the dump is JSON, so bytes
// that are not UTF-8 show as U+FFFD rather than stopping the dump.
std::string ShownText(const std::string& text) {
    if (IsValidUtf8(text)) return text;
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        auto c = static_cast<unsigned char>(text[i]);
        // The lead byte gives the sequence's length: 0xC3 masked with 0xE0 is 0xC0, so 2. A stray
        // continuation byte such as 0x80 matches no pattern and gives 0.
        std::size_t len = c < 0x80             ? 1
                          : (c & 0xE0) == 0xC0 ? 2
                          : (c & 0xF0) == 0xE0 ? 3
                          : (c & 0xF8) == 0xF0 ? 4
                                               : 0;
        // The length is checked against the end before the bytes are validated, since a lead byte
        // promises nothing about what follows it.
        if (len > 0 && i + len <= text.size() && IsValidUtf8(std::string_view(text).substr(i, len))) {
            out.append(text, i, len);
            i += len;
        } else {
            out += "\xEF\xBF\xBD";
            // Skipping one byte, not len, keeps good text after a broken lead: in C3 28 the C3 is
            // replaced and the "(" survives.
            ++i;
        }
    }
    return out;
}

// A guarded integer of the player record, read the way the game reads it (GetInt) but on a copy,
// so that dumping never repairs anything the game has not yet looked at.
json Balance(ZqDataEncrypt GameData::*field) {
    GameDataManager* data = GameDataManager::Instance;
    // Without a game data manager the field shows as JSON null, distinct from a balance of 0.
    if (!data) return nullptr;
    ZqDataEncrypt copy = data->gameData.*field;
    return copy.GetInt();
}

}  // namespace

void RegisterDataDump(DumpRegistry& dump, Engine& engine) {
    dump.Set("coins", [] { return Balance(&GameData::coin); });
    dump.Set("hammer", [] { return Balance(&GameData::hammer); });
    dump.Set("changer", [] { return Balance(&GameData::changer); });
    dump.Set("best", [] { return Balance(&GameData::bestScore); });
    Engine* e = &engine;
    // Damaged keys can collide once shown: FF and FE both become U+FFFD, and the later entry
    // replaces the earlier.
    dump.Set("prefs", [e] {
        json prefs = json::object();
        for (const PrefEntry& entry : e->prefs().Entries()) {
            if (const auto* text = std::get_if<std::string>(&entry.value))
                prefs[ShownText(entry.key)] = ShownText(*text);
            else
                prefs[ShownText(entry.key)] = std::get<std::int32_t>(entry.value);
        }
        return prefs;
    });
}

void AddDataCommands(ScriptRunner& runner, GameApp& app) {
    GameApp* a = &app;
    runner.AddCommand("pref-set", {1, -1, "pref-set KEY TEXT", [a](const ScriptArgs& args) -> std::string {
                                       a->prefs().SetString(args[0], args.Rest(1));
                                       return {};
                                   }});
    runner.AddCommand("pref-set-int",
                      {2, 2, "pref-set-int KEY N", [a](const ScriptArgs& args) -> std::string {
                           // Parsed wide so that 2147483648 is refused by the range check instead
                           // of being changed by the cast.
                           long long n = 0;
                           if (!ScriptRunner::ParseWhole(args[1], n) ||
                               n < std::numeric_limits<std::int32_t>::min() ||
                               n > std::numeric_limits<std::int32_t>::max())
                               return "expects a 32-bit whole number, got '" + args[1] + "'";
                           a->prefs().SetInt(args[0], static_cast<std::int32_t>(n));
                           return {};
                       }});
    runner.AddCommand("pref-delete", {1, 1, "pref-delete KEY", [a](const ScriptArgs& args) -> std::string {
                                          a->prefs().DeleteKey(args[0]);
                                          return {};
                                      }});
    runner.AddCommand("restart", {0, 0, "restart", [a](const ScriptArgs&) -> std::string {
                                      a->Restart();
                                      return {};
                                  }});
}

}  // namespace numivo
