/*
 * XOR with the mask is its own inverse, so the same operation masks a value and brings it back.
 * The constructor and SetInt write both copies together, and AddInt goes through GetInt and
 * SetInt, so a sum starts from the masked copy. ToString and ToJson are const and use the fields
 * as they stand, without the repair GetInt makes.
 */
#include "data/zq_data_encrypt.h"

#include <limits>

#ifndef NUMIVO_GUARD_MASK
#error "NUMIVO_GUARD_MASK (the guarded integer's 32-bit mask) comes from the build settings"
#endif

namespace numivo {

namespace {

constexpr std::int32_t kMask = static_cast<std::int32_t>(static_cast<std::uint32_t>(NUMIVO_GUARD_MASK));

// Adds as unsigned because signed overflow is undefined in C++: 2147483647 + 1 gives -2147483648.
std::int32_t WrapAdd(std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

}  // namespace

ZqDataEncrypt::ZqDataEncrypt() : ZqDataEncrypt(0) {}

ZqDataEncrypt::ZqDataEncrypt(std::int32_t iData) : m_iEncrypt(iData ^ kMask), m_iOri(iData) {}

void ZqDataEncrypt::SetInt(std::int32_t iData) {
    m_iEncrypt = iData ^ kMask;
    m_iOri = iData;
}

std::int32_t ZqDataEncrypt::GetInt() {
    std::int32_t v = m_iEncrypt ^ kMask;
    if (m_iOri != v) m_iOri = v;
    return v;
}

void ZqDataEncrypt::AddInt(std::int32_t iAddData) {
    SetInt(WrapAdd(GetInt(), iAddData));
}

std::string ZqDataEncrypt::ToString() const {
    return std::to_string(m_iOri);
}

std::int32_t ZqDataEncrypt::Mask() {
    return kMask;
}

nlohmann::ordered_json ZqDataEncrypt::ToJson() const {
    nlohmann::ordered_json j = nlohmann::ordered_json::object();
    j["m_iEncrypt"] = m_iEncrypt;
    j["m_iOri"] = m_iOri;
    return j;
}

std::optional<ZqDataEncrypt> ZqDataEncrypt::FromJson(const nlohmann::ordered_json& j, std::int32_t fallback) {
    if (!j.is_object()) return std::nullopt;
    ZqDataEncrypt z(fallback);
    auto enc = j.find("m_iEncrypt");
    auto ori = j.find("m_iOri");
    std::optional<std::int32_t> e, o;
    // The assignment inside the test keeps the converted number, so a missing member leaves e
    // empty while a present but unusable one rejects the object.
    if (enc != j.end() && !(e = JsonToInt32(*enc))) return std::nullopt;
    if (ori != j.end() && !(o = JsonToInt32(*ori))) return std::nullopt;
    if (!e) return z;
    // Both copies are kept as stored: a tampered plain copy shows until the next GetInt.
    z.m_iEncrypt = *e;
    z.m_iOri = o ? *o : (*e ^ kMask);
    return z;
}

std::optional<std::int32_t> JsonToInt32(const nlohmann::ordered_json& j) {
    constexpr auto lo = std::numeric_limits<std::int32_t>::min();
    constexpr auto hi = std::numeric_limits<std::int32_t>::max();
    // Unsigned numbers go first because is_number_integer is true for them too. Read as signed
    // 64-bit, 18446744073709551615 would turn into -1 and pass the range check.
    if (j.is_number_unsigned()) {
        auto u = j.get<std::uint64_t>();
        if (u > static_cast<std::uint64_t>(hi)) return std::nullopt;
        return static_cast<std::int32_t>(u);
    }
    if (j.is_number_integer()) {
        auto s = j.get<std::int64_t>();
        if (s < lo || s > hi) return std::nullopt;
        return static_cast<std::int32_t>(s);
    }
    return std::nullopt;
}

}  // namespace numivo
