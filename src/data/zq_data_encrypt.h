// The guarded integer: the score, the best score, the coin balance and the item counts. It keeps
// the value twice, once combined with a fixed 32-bit mask (the copy that counts) and once plain,
// so that searching memory for the number on screen does not find the copy that matters. A plain
// copy that disagrees is quietly put right from the masked one on the next read.
//
// The mask is a build setting (NUMIVO_GUARD_MASK); changing it makes stored records unreadable.
// Depends on nlohmann/json for the stored form: {"m_iEncrypt":..,"m_iOri":..}.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace numivo {

class ZqDataEncrypt {
public:
    ZqDataEncrypt();
    explicit ZqDataEncrypt(std::int32_t iData);

    void SetInt(std::int32_t iData);
    // The value from the masked copy; repairs the plain copy when it differs.
    std::int32_t GetInt();
    // Adds in 32-bit two's complement (wraps); no lower bound, callers check balances first.
    void AddInt(std::int32_t iAddData);
    // Decimal text of the plain copy, unchecked: only for filling on-screen texts.
    std::string ToString() const;

    // The stored form: an object with m_iEncrypt then m_iOri.
    nlohmann::ordered_json ToJson() const;
    // Reads the stored form. nullopt when it is not an object or a member present is not a 32-bit
    // integer. A missing m_iEncrypt gives fallback (the plain copy is never trusted on its own); a
    // missing m_iOri is filled from the masked copy. Extra members are ignored.
    static std::optional<ZqDataEncrypt> FromJson(const nlohmann::ordered_json& j, std::int32_t fallback);

    // The build's mask.
    static std::int32_t Mask();

    std::int32_t m_iEncrypt;
    std::int32_t m_iOri;
};

// A JSON number that is an integer in the 32-bit signed range (never a bool or a fraction).
std::optional<std::int32_t> JsonToInt32(const nlohmann::ordered_json& j);

}  // namespace numivo
