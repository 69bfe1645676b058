// The words of a script line and the numbers in them.
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "levels/script_words.h"

// Checks the steps that turn a script line into values: the split into a fixed table of words, the
// reading of numbers from a word, and the change of underscores to blanks.
TEST(ScriptWords, WordsAreSplitAtRunsOfSpacesAndTheFirstTenKept) {
    QScriptWords w;
    SplitScriptWords("  PO   CALLUNITS WIN\t 500 ", &w);
    ASSERT_EQ(w.count, 4);
    EXPECT_EQ(w.total, 4);
    EXPECT_STREQ(w.word[0], "PO");
    // Only spaces separate words, so the tab stays on the word before it.
    EXPECT_STREQ(w.word[2], "WIN\t");
    EXPECT_STREQ(w.word[3], "500");
    EXPECT_EQ(w.longWord, -1);

    // The same w is used again, so a split must reset the totals of the last one.
    SplitScriptWords("     ", &w);
    EXPECT_EQ(w.total, 0);

    // k and l are not kept, but total still counts them.
    SplitScriptWords("a b c d e f g h i j k l", &w);
    EXPECT_EQ(w.count, 10);
    EXPECT_EQ(w.total, 12);
    EXPECT_STREQ(w.word[9], "j");

    // The 128-character word is stored cut to 127 while longLength keeps its full length; the
    // 127-character word fits.
    const std::string word(128, 'w');
    SplitScriptWords(("x " + word + " " + std::string(127, 'v')).c_str(), &w);
    EXPECT_EQ(w.longWord, 1);
    EXPECT_EQ(w.longLength, 128);
    EXPECT_EQ(std::string(w.word[1]).size(), 127u);
    EXPECT_EQ(std::string(w.word[2]).size(), 127u);
}

TEST(ScriptWords, NumbersAreReadFromTheStartOfTheWord) {
    struct IntCase {
        const char* word;
        LONG value;
        bool whole;
    };
    // A number too large for the type is clamped and still counts as whole; characters left over,
    // or no digits, do not.
    for (IntCase c : {IntCase{"12", 12, true}, IntCase{"-7", -7, true}, IntCase{"+3", 3, true},
                      IntCase{"2.5", 2, false}, IntCase{"many", 0, false}, IntCase{"", 0, false},
                      IntCase{"0x10", 0, false}, IntCase{"-", 0, false}, IntCase{"99999999999", INT_MAX, true},
                      IntCase{"-99999999999", INT_MIN, true}, IntCase{"2147483648", INT_MAX, true}}) {
        // Starting at 99 shows that 0 is stored even when no number is found.
        LONG v = 99;
        EXPECT_EQ(ReadScriptInt(c.word, &v), c.whole) << c.word;
        EXPECT_EQ(v, c.value) << c.word;
    }
    struct FloatCase {
        const char* word;
        float value;
        bool whole;
    };
    // inf, nan and hexadecimal, which strtod would accept, give 0 here.
    for (FloatCase c : {FloatCase{"20.5", 20.5f, true}, FloatCase{"-1e3", -1000.0f, true}, FloatCase{".5", 0.5f, true},
                        FloatCase{"7.", 7.0f, true}, FloatCase{"1e", 1.0f, false}, FloatCase{"2.5x", 2.5f, false},
                        FloatCase{"inf", 0.0f, false}, FloatCase{"nan", 0.0f, false}, FloatCase{"0x1p4", 0.0f, false},
                        FloatCase{".", 0.0f, false}, FloatCase{"1e999", 3.4028235e38f, true},
                        FloatCase{"-1e999", -3.4028235e38f, true}}) {
        float v = 99;
        EXPECT_EQ(ReadScriptFloat(c.word, &v), c.whole) << c.word;
        EXPECT_EQ(v, c.value) << c.word;
    }
}

TEST(ScriptWords, UnderscoresBecomeBlanks) {
    // An array, since the text is changed in place.
    char name[] = "Enemy_Depot__2";
    UnderscoresToBlanks(name);
    EXPECT_STREQ(name, "Enemy Depot  2");
}
