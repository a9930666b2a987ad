#include "ops/files/wildcard_match.h"

#include <gtest/gtest.h>

namespace tavrin {
namespace {

TEST(WildcardMatch, NamesAgainstStarsAndMarks) {
    struct Case {
        const char* pattern;
        const char* name;
        bool matches;
    };
    const Case cases[] = {
        {"*.bin", "b.bin", true},
        {"*.bin", "b.binx", false},  // what the system's search finds through an 8.3 alias
        {"*.bin", "archive.tar.bin", true},
        {"*.bin", ".bin", true},
        {"*.bin", "bin", false},
        {"*", "anything.at.all", true},
        {"*", "", true},
        {"a*b*c", "a-b-b-c", true},
        {"a*b*c", "a-c-b", false},
        {"*-movie.avi-0-KDF", "10-movie.avi-0-KDF", true},
        {"*-movie.avi-0-KDF", "10-movie.avi-0-KDF.sha256", false},
        {"?-x", "1-x", true},
        {"?-x", "10-x", false},  // one character, never more
        {"??x", "1x", false},    // nor fewer, at the end or before a dot alike
        {"file?.txt", "file.txt", false},
        {"file?", "file", false},
        {"?.txt", "\xc3\xa9.txt", true},          // "é": one character of two bytes
        {"?.txt", "\xf0\x9f\x93\x81.txt", true},  // an emoji: one of four
        {"??.txt", "\xc3\xa9.txt", false},
        {"*\xc3\xa9*", "caf\xc3\xa9s", true},
        // ".*" at the end: the part after the dot may be missing, dot and all.
        {"*.*", "README", true},
        {"*.*", "a.b", true},
        {"notes.*", "notes", true},
        {"notes.*", "notes.txt", true},
        {"notes.*", "notesx", false},
        {"*.b*", "a", false},
        // Dots and blanks at the end are dropped, as from every name.
        {"notes.", "notes", true},
        {"*.bin. ", "a.bin", true},
        {"*.", "README", true},
        {".", "", true},
        // Everything else stands for itself, letter case too.
        {"[ab].txt", "[ab].txt", true},
        {"[ab].txt", "a.txt", false},
        {"*.BIN", "b.bin", false},
        {"a b", "a b", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.pattern) + " / " + c.name);
        EXPECT_EQ(MatchesWildcards(c.name, c.pattern), c.matches);
    }
}

TEST(WildcardMatch, WildcardsAreStarsAndMarksOnly) {
    EXPECT_TRUE(HasWildcards("*.bin"));
    EXPECT_TRUE(HasWildcards("a?"));
    EXPECT_FALSE(HasWildcards("a[1].txt"));
    EXPECT_FALSE(HasWildcards(""));
}

}  // namespace
}  // namespace tavrin
