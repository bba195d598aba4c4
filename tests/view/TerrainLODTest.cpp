/*
 * Checks which object names are read as terrain tile numbers, from plain and zero-padded ones to
 * signs, stray spaces and values too large for 32 bits.
 */
#include "view/TerrainLOD.h"

#include <gtest/gtest.h>

TEST(TerrainLOD, OnlyHighAndADecimalNumberOfThirtyTwoBitsNamesATile) {
    // -1 marks a name to be refused; long long holds it beside 4294967295, the largest accepted
    // number.
    const std::pair<const char*, long long> cases[] = {
        {"High 7", 7},           {"High 07", 7},  {"High 0", 0},   {"High 4294967295", 4294967295LL},
        {"High 4294967296", -1}, {"High ", -1},   {"High", -1},    {"High -1", -1},
        {"High +1", -1},         {"High 7a", -1}, {"High  7", -1}, {"Highway", -1},
        {"xHigh 7", -1},         {"high 7", -1},  {"High 7 ", -1}, {"High 99999999999999999999", -1}};
    for (const auto& [name, wanted] : cases) {
        std::uint32_t n = 12345;
        const bool ok = TerrainLOD::tileNumber(name, n);
        EXPECT_EQ(ok, wanted >= 0) << name;
        if (ok) {
            EXPECT_EQ(n, static_cast<std::uint32_t>(wanted)) << name;
        }
    }
}
