/*
 * Tests the value readers and helpers. parseFlag reads any optionally negative decimal number as
 * true unless it is zero, and reads True or False in any letter case; everything else, including
 * blanks around the text, gives no value. flagText writes -1 and 0. parseInt reads a signed
 * decimal within int range. The remaining tests check md5 and that Random's sequence depends only
 * on its seed.
 */
#include "platform/Digest.h"
#include "platform/Values.h"

#include <gtest/gtest.h>

namespace vantle {
namespace {

TEST(Values, FlagsReadAsNumbersOrWords)
{
    struct Case {
        const char* text;
        std::optional<bool> value;
    };
    // A 30-digit number still reads as true, so a flag's digits are not bounded the way parseInt's
    // are. "-0" and "00" read as false.
    const Case cases[] = {
        {"-1", true},   {"0", false},      {"1", true},        {"2", true},       {"00", false},
        {"True", true}, {"true", true},    {"TRUE", true},     {"tRuE", true},    {"False", false},
        {"false", false}, {"FALSE", false}, {"-0", false},     {"123456789012345678901234567890", true},
        {"", std::nullopt}, {"yes", std::nullopt}, {" 1", std::nullopt}, {"1 ", std::nullopt},
        {"-", std::nullopt}, {"Truee", std::nullopt}, {"0x1", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(parseFlag(c.text), c.value) << '"' << c.text << '"';
    // True is written as -1, the same text that parseFlag reads back as true.
    EXPECT_EQ(flagText(true), "-1");
    EXPECT_EQ(flagText(false), "0");
}

TEST(Values, IntegersAreDecimalAndBounded)
{
    struct Case {
        const char* text;
        std::optional<int> value;
    };
    // 2147483647 is the largest int and is accepted; one more is rejected rather than wrapped. A
    // single '+' is allowed, but "++3" is not.
    const Case cases[] = {
        {"0", 0},          {"15", 15},  {"-250", -250},       {"+7", 7},
        {"2147483647", 2147483647},     {"2147483648", std::nullopt},
        {"", std::nullopt}, {"-", std::nullopt}, {"1.5", std::nullopt}, {"12a", std::nullopt},
        {" 3", std::nullopt}, {"++3", std::nullopt}, {"True", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(parseInt(c.text), c.value) << '"' << c.text << '"';
}

TEST(Values, Md5OfAbc)
{
    // The digest is compared as 16 raw bytes, not as hex text.
    EXPECT_EQ(md5("abc"), std::string("\x90\x01\x50\x98\x3c\xd2\x4f\xb0\xd6\x96\x3f\x7d\x28\xe1\x7f\x72", 16));
}

TEST(Values, RandomStaysInRangeAndRepeatsWithItsSeed)
{
    Random a(42);
    Random b(42);
    for (int i = 0; i < 1000; ++i) {
        const int value = a.next();
        EXPECT_GE(value, 0);
        EXPECT_LE(value, 32767);
        // Two generators with the same seed must give the same values in the same order.
        EXPECT_EQ(value, b.next());
    }
}

}  // namespace
}  // namespace vantle
