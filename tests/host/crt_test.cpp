/*
 * Fixes the results of the host's own C library functions: a seed must give the same random
 * numbers each time, and string comparison must ignore case.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "host/crt.h"

TEST(Crt, RandStaysInFifteenBitsAndRepeatsForASeed) {
    host::srand(12345);
    std::vector<int> first;
    for (int i = 0; i < 10000; ++i) {
        int v = host::rand();
        ASSERT_GE(v, 0);
        ASSERT_LE(v, host::kRandMax);
        first.push_back(v);
    }
    host::srand(12345);
    for (int i = 0; i < 10000; ++i)
        ASSERT_EQ(host::rand(), first[i]);
}

TEST(Crt, RandIsTheClassicGenerator) {
    // The platform's C library starts at seed 1 with 41, 18467, 6334.
    host::srand(1);
    EXPECT_EQ(host::rand(), 41);
    EXPECT_EQ(host::rand(), 18467);
    EXPECT_EQ(host::rand(), 6334);
}

TEST(Crt, CaseBlindComparisonIgnoresTheLocale) {
    EXPECT_EQ(host::stricmp("<End>", "<END>"), 0);
    EXPECT_EQ(host::stricmp("<end>", "<End>"), 0);
    EXPECT_LT(host::stricmp("abc", "ABD"), 0);
    EXPECT_GT(host::stricmp("abcd", "ABC"), 0);
    // Only the first 7 characters count, so the extra X does not matter.
    EXPECT_EQ(host::strnicmp("MrxBase", "MRXBASEX", 7), 0);
    // strupr changes its argument in place, so it needs a writable array.
    char s[] = "/s my_level";
    EXPECT_STREQ(host::strupr(s), "/S MY_LEVEL");
}
