// The guarded integer: the masked copy decides, the plain copy is repaired on reads, sums wrap,
// and the stored form is the object {m_iEncrypt, m_iOri}.
#include <gtest/gtest.h>

#include <climits>

#include "data/zq_data_encrypt.h"

using numivo::ZqDataEncrypt;
using json = nlohmann::ordered_json;

namespace {
// The masked copy is the value XOR this mask, and applying the same XOR again gives the value
// back.
const std::int32_t M = ZqDataEncrypt::Mask();
}

TEST(ZqDataEncrypt, ZeroIsStoredAsTheMaskItself) {
    ZqDataEncrypt z;
    EXPECT_EQ(z.GetInt(), 0);
    // A default value already has its masked copy set: 0 ^ M is M. A masked copy left at 0 would
    // decode to M instead.
    EXPECT_EQ(z.ToJson().dump(), "{\"m_iEncrypt\":" + std::to_string(M) + ",\"m_iOri\":0}");
    EXPECT_NE(M, 0) << "a zero mask would keep the value in plain sight";
}

TEST(ZqDataEncrypt, MaskedCopyWinsOverATamperedPlainCopy) {
    ZqDataEncrypt z(0);
    z.SetInt(7);
    // Changes the plain copy alone, as an edit from outside the class would.
    z.m_iOri = 9;
    EXPECT_EQ(z.ToString(), "9");  // on-screen text shows the edit until the next read
    EXPECT_EQ(z.GetInt(), 7);
    EXPECT_EQ(z.m_iOri, 7);
    EXPECT_EQ(z.ToString(), "7");

    z.m_iEncrypt = 42 ^ M;  // editing the masked copy is what really changes the value
    EXPECT_EQ(z.GetInt(), 42);

    // A sum starts from the masked copy too.
    z.m_iOri = 1000;
    // Started from the plain copy the sum would be 1001; from the masked copy it is 42 + 1 = 43,
    // and both copies are then rewritten.
    z.AddInt(1);
    EXPECT_EQ(z.GetInt(), 43);
    EXPECT_EQ(z.ToString(), "43");
}

TEST(ZqDataEncrypt, AddIntWrapsInTwosComplement) {
    struct Case {
        std::int32_t start, add, expect;
    };
    // In the last row -5 + INT_MIN lies below the range, and adding 2^32 brings it to INT_MAX - 4.
    // The limit that AddItem puts on balances is therefore not a property of this type.
    for (Case c : {Case{30, -100, -70}, Case{100, 0, 100}, Case{INT_MAX, 1, INT_MIN},
                   Case{INT_MIN, -1, INT_MAX}, Case{-5, INT_MIN, INT_MAX - 4}}) {
        ZqDataEncrypt z(c.start);
        z.AddInt(c.add);
        EXPECT_EQ(z.GetInt(), c.expect) << c.start << " + " << c.add;
        // Both copies must follow the sum; a stale masked copy would undo it on the next read.
        EXPECT_EQ(z.m_iEncrypt, c.expect ^ M);
        EXPECT_EQ(z.ToString(), std::to_string(c.expect));
    }
}

TEST(ZqDataEncrypt, ReadsItsStoredForm) {
    // Not zero, so a value taken from the fallback cannot be confused with a zeroed one.
    const std::int32_t fallback = 100;
    struct Case {
        const char* what;
        json stored;
        bool readable;
        std::int32_t value = 0;
        std::int32_t plain = 0;  // m_iOri as loaded
    };
    // A missing member is accepted, but a member of the wrong type or beyond 32 bits makes the
    // whole value unreadable. Without a masked copy both copies take the fallback, so the 999 is
    // dropped.
    const Case cases[] = {
        {"both copies", {{"m_iEncrypt", 5 ^ M}, {"m_iOri", 5}}, true, 5, 5},
        {"tampered plain copy kept as stored", {{"m_iEncrypt", 5 ^ M}, {"m_iOri", 5000}}, true, 5, 5000},
        {"no plain copy", {{"m_iEncrypt", -3 ^ M}}, true, -3, -3},
        {"no masked copy: the plain one is not trusted", {{"m_iOri", 999}}, true, fallback, fallback},
        {"empty object", json::object(), true, fallback, fallback},
        {"extra member", {{"m_iEncrypt", 1 ^ M}, {"m_iOri", 1}, {"note", "x"}}, true, 1, 1},
        {"extremes", {{"m_iEncrypt", INT_MIN}, {"m_iOri", INT_MIN ^ M}}, true, INT_MIN ^ M, INT_MIN ^ M},
        {"not an object", json::array({1, 2}), false},
        {"a bare number", 5, false},
        {"text", {{"m_iEncrypt", "5"}}, false},
        {"fraction", {{"m_iEncrypt", 1.5}}, false},
        {"bool", {{"m_iEncrypt", true}}, false},
        {"past 32 bits", {{"m_iEncrypt", 2147483648LL}}, false},
        {"below 32 bits", {{"m_iEncrypt", -2147483649LL}}, false},
        {"plain copy past 32 bits", {{"m_iEncrypt", 0}, {"m_iOri", 1LL << 40}}, false},
        {"null", {{"m_iEncrypt", nullptr}}, false},
    };
    for (const Case& c : cases) {
        std::optional<ZqDataEncrypt> z = ZqDataEncrypt::FromJson(c.stored, fallback);
        ASSERT_EQ(z.has_value(), c.readable) << c.what;
        if (!z) continue;
        // Compared before GetInt, which would repair the plain copy and hide the 5000 of the
        // tampered row.
        EXPECT_EQ(z->m_iOri, c.plain) << c.what;
        EXPECT_EQ(z->GetInt(), c.value) << c.what;
    }
}
