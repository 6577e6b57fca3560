// A small world for the player-data tests: an engine on a store the test can look into, and the
// managers made the way the scene makes them (so they load on creation).
#pragma once

#include <openssl/evp.h>

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "data/enc_dec.h"
#include "data/game_data_manager.h"
#include "data/game_setting_manager.h"
#include "data/zq_data_encrypt.h"
#include "platform/engine.h"
#include "platform/prefs.h"

namespace numivo::testing {

// The store outlives the engines made on it, as the player's store outlives a run of the game.
class DataWorld {
public:
    explicit DataWorld(std::unique_ptr<PreferenceStore> store = std::make_unique<MemoryPreferenceStore>())
        : keep_(std::move(store)) {}
    ~DataWorld() { Stop(); }

    PreferenceStore& store() { return engine_ ? engine_->prefs() : *keep_; }

    // A new start of the game: a fresh engine on the store, with both managers.
    void Start() {
        Stop();
        engine_ = std::make_unique<Engine>();
        engine_->SetPreferenceStore(std::move(keep_));
        GameObject* go = engine_->CreateObject("Managers");
        data = go->AddComponent<GameDataManager>();
        settings = go->AddComponent<GameSettingManager>();
    }
    void Stop() {
        if (!engine_) return;
        keep_ = engine_->ReleasePreferenceStore();
        engine_.reset();
        data = nullptr;
        settings = nullptr;
    }
    Engine& engine() { return *engine_; }

    GameDataManager* data = nullptr;
    GameSettingManager* settings = nullptr;

private:
    std::unique_ptr<PreferenceStore> keep_;
    std::unique_ptr<Engine> engine_;
};

// The stored form of a guarded integer holding v.
inline nlohmann::ordered_json Guarded(std::int32_t v) {
    return ZqDataEncrypt(v).ToJson();
}

// Stores JSON text encrypted under key, as the game would.
inline void StoreSealed(PreferenceStore& store, const std::string& key, const std::string& text) {
    store.SetString(key, EncDec::Encrypt(text));
}

// The cipher done here with OpenSSL directly, independently of EncDec, to pin its format and to
// make cipher texts EncDec would never write.
// Key text zero-padded to 16 bytes, used as key and IV: computed here independently of EncDec.
inline std::vector<unsigned char> KeyBlock() {
    std::vector<unsigned char> k(16, 0);
    for (std::size_t i = 0; i < EncDec::ENC_KEY.size() && i < 16; ++i) k[i] = EncDec::ENC_KEY[i];
    return k;
}

// AES-128-CBC with key = IV = KeyBlock(); padding on or off; returns raw bytes.
inline std::string Aes(const std::string& in, bool padding) {
    auto key = KeyBlock();
    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(),
                                                                        EVP_CIPHER_CTX_free);
    EVP_EncryptInit_ex(ctx.get(), EVP_aes_128_cbc(), nullptr, key.data(), key.data());
    EVP_CIPHER_CTX_set_padding(ctx.get(), padding ? 1 : 0);
    std::string out(in.size() + 16, '\0');
    int a = 0, b = 0;
    auto* o = reinterpret_cast<unsigned char*>(out.data());
    EVP_EncryptUpdate(ctx.get(), o, &a, reinterpret_cast<const unsigned char*>(in.data()),
                      static_cast<int>(in.size()));
    EVP_EncryptFinal_ex(ctx.get(), o + a, &b);
    out.resize(static_cast<std::size_t>(a + b));
    return out;
}

inline std::string B64(const std::string& raw) {
    std::string out((raw.size() + 2) / 3 * 4 + 1, '\0');
    int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                            reinterpret_cast<const unsigned char*>(raw.data()), static_cast<int>(raw.size()));
    out.resize(static_cast<std::size_t>(n));
    return out;
}

}  // namespace numivo::testing
