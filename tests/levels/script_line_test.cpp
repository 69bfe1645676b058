#include <gtest/gtest.h>

#include <string>

#include "levels/script_line.h"

TEST(ScriptLineUsable, CutsOnlyALineBreakAndRejectsEmptyAndCommentLines) {
    struct Case {
        const char* in;
        int usable;
        const char* out;
    };
    const Case cases[] = {
        {"", 0, ""},
        {"\n", 0, ""},
        {";comment\n", 0, ";comment"},
        {"KDF MRXDEMO\n", 1, "KDF MRXDEMO"},
        // The last line of a file may have no line break: nothing real is cut.
        {"KDF MRXDEMO", 1, "KDF MRXDEMO"},
        {" ;not first\n", 1, " ;not first"},
    };
    for (const Case& c : cases) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%s", c.in);
        EXPECT_EQ(ScriptLineUsable(buf), c.usable) << c.in;
        EXPECT_STREQ(buf, c.out) << c.in;
    }
}
