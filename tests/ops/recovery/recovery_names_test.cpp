// Recovery file names, and the names a recovery file may give its files.
#include "ops/recovery/recovery_names.h"

#include <gtest/gtest.h>

#include "ops/files/path_rules.h"

namespace tavrin {
namespace {

// The cases pad the first number to the digits of total and the count to the digits of largest. A
// total of 1,200 gives 0063, and a largest volume of 100 gives 037.
TEST(RecoveryNamesTest, VolumesAreNamedAsOtherProgramsNameThem) {
    struct Case {
        std::uint32_t first, count, total, largest;
        const char* name;
    };
    // As Debian's par2 names them for the same counts.
    const Case cases[] = {
        {0, 1, 25, 10, "x.vol00+01.par2"},         {15, 10, 25, 10, "x.vol15+10.par2"},
        {7, 3, 10, 4, "x.vol07+3.par2"},           {0, 1, 3, 2, "x.vol0+1.par2"},
        {63, 37, 1200, 100, "x.vol0063+037.par2"}, {0, 100, 100, 100, "x.vol000+100.par2"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RecoveryVolumeName("x", c.first, c.count, c.total, c.largest), c.name);
    }
    // The index name is the whole file name, extension included, with .par2 added.
    EXPECT_EQ(RecoveryIndexName("1-a.bin"), "1-a.bin.par2");
}

// Only a .vol part made of digits joined by + or - is cut off along with .par2; anything else
// before .par2 stays in the stem. A name that does not end in .par2, or has nothing before it, has
// an empty stem.
TEST(RecoveryNamesTest, StemOfARecoveryFileName) {
    const std::pair<const char*, const char*> cases[] = {
        {"x.par2", "x"},
        {"x.vol03+04.par2", "x"},
        {"x.vol20-29.par2", "x"},
        {"a.b.vol0+1.par2", "a.b"},
        {"x.volume.par2", "x.volume"},
        {"x.vol+1.par2", "x.vol+1"},
        {"x.txt", ""},
        {".par2", ""},
    };
    for (const auto& [name, stem] : cases) EXPECT_EQ(RecoveryStemOf(name), stem) << name;
}

TEST(RecoveryNamesTest, OnlyBareNamesAreAccepted) {
    // Leading dots, spaces, non-ASCII letters and a .par2 ending are all allowed in a bare name.
    for (const char* good : {"1-data.bin", "x", "..x", "a b", "é.txt", "x.par2"}) {
        EXPECT_TRUE(IsBareFileName(good)) << good;
    }
    for (const char* bad :
         {"", ".", "..", "../x", "/etc/x", "a/b", "a\\b", "C:x", "c:\\x", "a\tb", "a\nb", "\x7f"}) {
        EXPECT_FALSE(IsBareFileName(bad)) << bad;
    }
    // The string is built with length 3 so the NUL sits inside the name; as a const char* the name
    // would end at "a".
    EXPECT_FALSE(IsBareFileName(std::string("a\0b", 3)));
}

}  // namespace
}  // namespace tavrin
