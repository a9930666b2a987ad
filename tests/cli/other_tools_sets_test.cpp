// Sets cut by the real tools (GNU split in its forms, 7-Zip's volumes where
// it is installed) with the checksum lists their users write (md5sum,
// sha1sum, sha256sum, sha512sum; a file manager's .crc and an .sfv from a
// small CRC-32 writer here), joined and checked by the program as a user
// would: joined right, a piece missing or damaged, a list among the files,
// numbers not padded, one piece for the set, and the hostile lists.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tests/cli/program_run.h"
#include "tests/support/bitwise_crc32.h"
#include "tests/support/temp_dir.h"

namespace tavrin {
namespace {

using testing::Crc32Hex;
using testing::PatternBytes;
using testing::ProgramResult;
using testing::ProgramRun;
using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;
namespace fs = std::filesystem;

// The entries of the folder whose names start with the prefix, sorted.
std::vector<std::string> NamesStarting(const std::string& folder, const std::string& prefix) {
    // Every kind of entry whose name starts with the prefix is taken, folders included, but only
    // from this one folder and not from below it.
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with(prefix)) names.push_back(name);
    }
    // The sort compares bytes, so "data.bin.part10" comes before "data.bin.part2". An .sfv made
    // from this list keeps that order.
    std::sort(names.begin(), names.end());
    return names;
}

// A file manager's "data.bin.crc" of the whole file.
void WriteCrcFile(const std::string& folder, const std::string& original) {
    // The .crc has CRLF lines and names data.bin whatever the folder holds. Its size and CRC-32
    // are those of the whole original, not of any piece.
    WriteFile(folder + "/data.bin.crc",
              "filename=data.bin\r\nsize=" + std::to_string(original.size()) +
                  "\r\ncrc32=" + Crc32Hex(original) + "\r\n");
}

// An .sfv of the pieces named with the prefix.
void WriteSfv(const std::string& folder, const std::string& prefix, const std::string& sfv) {
    // The ';' line is a comment line ahead of the entries. Each entry is a name, one space and the
    // CRC-32 of the piece as it is read now. A list made before the tamper step therefore records
    // the undamaged piece.
    std::string text = "; made by hand\r\n";
    for (const std::string& name : NamesStarting(folder, prefix)) {
        text += name + " " + Crc32Hex(ReadFile(folder + "/" + name)) + "\r\n";
    }
    WriteFile(folder + "/" + sfv, text);
}

// The name goes into the shell line unquoted. The exit status is 0 only when the shell finds a
// command of that name.
bool HasProgram(const std::string& name) {
    return std::system(("command -v " + name + " >/dev/null 2>&1").c_str()) == 0;
}

// Each case runs in a fresh folder that starts with data.bin alone. The steps run in this order:
// cut, lists, tamper, run. The exit status, the words said, the joined file and the afterwards
// line are checked after the run.
struct ToolCase {
    const char* label;
    const char* needs;  // a program the case needs beyond coreutils; "" for none
    std::string cut;    // the shell line that cuts data.bin (which it may keep)
    std::function<void(const std::string&, const std::string&)> lists;  // beside the pieces
    const char* tamper;                                                 // a shell line; "" for none
    const char* run;                                                    // the tavrin line
    // This is the status of the whole run line. For "a && b" it is the status of the first command
    // that fails, or else that of the last.
    int status;
    const char* says;        // a part of what it says (either output); "" for anything
    const char* joined;      // the file that must then hold the original; "" for none
    const char* afterwards;  // a shell line that must then succeed; "" for none
};

// This is the warning expected from a join that finds no list to verify against.
const char* const kUnverified =
    "No checksum file lies beside the pieces: they were joined without being verified.";

// Cuts data.bin into the pieces the file managers' form names:
// data.bin.001, data.bin.002, ...
constexpr const char* kCutNumbered =
    "split -b 30000 -d -a 3 --numeric-suffixes=1 data.bin data.bin. && rm data.bin";

std::vector<ToolCase> Cases() {
    // Cases whose lists come from their cut line, or that have no list, write nothing here.
    const auto none = [](const std::string&, const std::string&) {};
    // Unlike the shell-made lists, this one is written from the original in memory after the cut.
    const auto crc = [](const std::string& folder, const std::string& original) {
        WriteCrcFile(folder, original);
    };
    return {
        {"split's default names, no list", "", "split -b 30000 data.bin && rm data.bin", none, "",
         "tavrin join -o out xab", 0, kUnverified, "out", ""},
        {"split -d with sha256sum's list, the list named", "",
         "split -b 30000 -d data.bin && rm data.bin && sha256sum x?? > SHA256SUMS", none, "",
         "tavrin join -o out SHA256SUMS && tavrin check SHA256SUMS", 0, "", "out", ""},
        {"split with a prefix and md5sum's list: a damaged piece", "",
         "split -b 30000 data.bin data.bin. && rm data.bin && md5sum data.bin.a? > data.bin.md5",
         none, "printf Z | dd of=data.bin.ab bs=1 seek=7 conv=notrunc 2>/dev/null",
         "tavrin join data.bin.aa", 1, "data.bin.ab\" is damaged: its checksum differs from ", "",
         "test ! -e data.bin"},
        {"a file manager's form and .crc: a missing piece", "", kCutNumbered, crc,
         "rm data.bin.003", "tavrin join -o out data.bin.*", 2, "data.bin.003\" is missing.", "",
         "test ! -e out"},
        {"the .crc among a glob of the pieces, joined into the name they propose", "", kCutNumbered,
         crc, "", "tavrin join data.bin.*", 0, "", "data.bin", ""},
        {"the .crc and a damaged piece: the whole differs", "", kCutNumbered, crc,
         "printf Z | dd of=data.bin.010 bs=1 seek=7 conv=notrunc 2>/dev/null",
         "tavrin join -o out data.bin.001", 1,
         "The joined file is not \"data.bin\": its checksum differs from ", "", "test ! -e out"},
        {"numbers not padded, with an .sfv, one piece for the set", "",
         "split -b 30000 -d -a 2 --numeric-suffixes=1 data.bin data.bin.part && rm data.bin && "
         "for f in data.bin.part0*; do mv \"$f\" \"$(echo \"$f\" | sed s/part0/part/)\"; done",
         [](const std::string& folder, const std::string&) {
             // These are the renamed, unpadded names, part1 to part9 and then part10 to part12,
             // because the sed drops "part0".
             WriteSfv(folder, "data.bin.part", "data.bin.sfv");
         },
         "", "tavrin join -o out data.bin.part7 && tavrin check data.bin.part12", 0, "", "out", ""},
        {"sha1sum's and sha512sum's tagged lists: the stronger one is checked", "",
         "split -b 30000 -d data.bin data.bin. && rm data.bin && sha1sum data.bin.?? > "
         "data.bin.sha1 "
         "&& sha512sum --tag data.bin.?? > data.bin.sha512",
         none, "printf Z | dd of=data.bin.04 bs=1 seek=7 conv=notrunc 2>/dev/null",
         "tavrin check data.bin.00", 1, "data.bin.04: damaged", "", ""},
        {"sha256sum of the file before it was cut: the whole verified", "",
         "sha256sum data.bin > SHA256SUMS && split -b 30000 data.bin data.bin. && rm data.bin",
         none, "", "tavrin join data.bin.ac && tavrin check SHA256SUMS", 0,
         "(the pieces joined): OK", "data.bin", ""},
        {"7-Zip's volumes, from the first", "7z",
         "7z a -v30k -mx0 data.7z data.bin >/dev/null && mv data.bin original.bin", none, "",
         "tavrin join data.7z.001", 0, kUnverified, "",
         "7z x -so data.7z data.bin | cmp - original.bin"},
        {"two lists of one kind that disagree on a piece: refused, nothing written", "",
         std::string(kCutNumbered) + " && sha256sum data.bin.0* > SHA256SUMS && "
         "cp data.bin.002 two && printf EVIL | dd of=two bs=1 seek=100 conv=notrunc 2>/dev/null && "
         "sha256sum data.bin.0* | sed \"s/^[0-9a-f]*  data.bin.002$/$(sha256sum two | cut -c1-64)  "
         "data.bin.002/\" > data.bin.sha256 && rm two",
         none, "", "tavrin join -o out data.bin.001", 2,
         "give different checksums for \"data.bin.002\"", "", "test ! -e out"},
        {"the output named as a weaker checksum file beside the set: refused first", "",
         std::string(kCutNumbered) + " && sha256sum data.bin.0* > SHA256SUMS", crc, "", "tavrin join -f -o data.bin.crc data.bin.001", 2,
         "one of the files the join reads", "", "grep -q crc32= data.bin.crc"},
        {"a list given alone that vouches for none of them", "",
         "split -b 30000 data.bin && sha256sum data.bin > SHA256SUMS && mv data.bin other.bin",
         none, "", "tavrin join -o x.out SHA256SUMS", 2,
         "vouches for no numbered pieces beside it: give the pieces themselves.", "",
         "test ! -e x.out"},
        {"a list naming places", "",
         "mkdir ../up && split -b 30000 data.bin ../up/data.bin. && rm data.bin && "
         "md5sum ../up/data.bin.* > MD5SUMS",
         none, "", "tavrin check MD5SUMS", 2,
         "vouches for no numbered pieces beside it: give the pieces themselves.", "", ""},
        {"a list of the wrong form", "",
         "split -b 30000 data.bin data.bin. && rm data.bin && sha256sum data.bin.* > data.bin.md5",
         none, "", "tavrin join -o out data.bin.aa", 1,
         "data.bin.md5, line 1: the checksum is not 32 hexadecimal digits, as an MD5 list holds",
         "", "test ! -e out"},
        {"split -a3 with a prefix ending in a dot: pieces named as checksum files are pieces", "",
         "mv data.bin original.bin && split -a3 -b 150 original.bin data. && test -e data.crc",
         none, "",
         "tavrin join -o out data.aaa && tavrin join -o glob.out data.* && cmp out glob.out", 0,
         kUnverified, "", "cmp out original.bin"},
        {"a checksum file of a form not read, among a glob of the pieces", "",
         "sha384sum data.bin > data.bin.sha384 && split -b 30000 -d -a 3 --numeric-suffixes=1 "
         "data.bin data.bin. && rm data.bin",
         none, "", "tavrin join -o out data.bin.*", 2,
         "data.bin.sha384\" is a checksum file of a form this program cannot read, not a piece", "",
         "test ! -e out"},
        {"a malformed list beside that names none of the set's files is no contract", "",
         std::string(kCutNumbered) + " && echo 'not a checksum line' > MD5SUMS", none, "",
         "tavrin join -o out data.bin.001", 0, kUnverified, "out", ""},
        {"a malformed list beside that names a piece of the set is refused", "",
         std::string(kCutNumbered) + " && echo 'zz  data.bin.004' > MD5SUMS", none, "",
         "tavrin join -o out data.bin.001", 1, "MD5SUMS, line 1: not a checksum line", "",
         "test ! -e out"},
        {"split -a4 -d, its list given alone: x0100 is a piece of x, not the first of x01", "",
         "split -a4 -d -b 1000 data.bin && rm data.bin && sha256sum x* > SHA256SUMS", none, "",
         "tavrin check SHA256SUMS && tavrin join -o out SHA256SUMS", 0, "x0349: OK", "out", ""},
        {"a list given from another folder vouches for none of the pieces: refused", "",
         "mkdir sub && split -b 30000 data.bin sub/x && rm data.bin && (cd sub && sha256sum x?? "
         "> ../SHA256SUMS)",
         none, "", "cd sub && tavrin join -o ../out ../SHA256SUMS xaa xab xac", 2,
         "SHA256SUMS\" is a SHA-256 list of files beside it, and the other files given lie in "
         "another folder",
         "", "test ! -e out"},
        {"a huge list", "",
         "split -b 30000 data.bin data.bin. && rm data.bin && "
         "head -c 17000000 /dev/zero > data.bin.sfv",
         none, "", "tavrin join -o out data.bin.aa", 1, "far too large for a checksum list", "",
         "test ! -e out"},
    };
}

TEST(OtherToolsSetsTest, SetsTheRealToolsCutJoinAndCheckAsTheirListsSay) {
    // Every case cuts the same original, so each joined file is compared against this one string.
    const std::string original = PatternBytes(350000, 11);
    // Each case gets new TempDirs, so nothing left by one case reaches the next.
    for (const ToolCase& c : Cases()) {
        SCOPED_TRACE(c.label);
        // A case needing a program that the shell cannot find is only reported on stderr and
        // passed over. It is not counted as a failure.
        if (*c.needs != '\0' && !HasProgram(c.needs)) {
            std::fprintf(stderr, "[  SKIPPED ] %s: %s is not installed\n", c.label, c.needs);
            continue;
        }
        // The work is done in root/here, so cut lines that write "../up" or "sub" stay inside
        // root. The logs live in their own TempDir, so a glob such as data.bin.* never picks up
        // the run's stdout or stderr files.
        TempDir root, logs;
        const std::string here = root / "here";
        fs::create_directory(here);
        WriteFile(here + "/data.bin", original);
        // Each line runs through /bin/sh in here, with the program's folder first on PATH, so that
        // "tavrin" in a line names the built program.
        const auto shell = [&](const std::string& line) {
            ProgramRun run(ProgramRun::ShellLine{line}, here, logs.Path());
            return run.Wait();
        };
        // An ASSERT here returns from the whole test, so a failed cut also skips every later case.
        ASSERT_EQ(shell(c.cut).status, 0);
        c.lists(here, original);
        // An empty tamper line counts as success without starting a shell.
        ASSERT_EQ(*c.tamper == '\0' ? 0 : shell(c.tamper).status, 0);
        const ProgramResult result = shell(c.run);
        EXPECT_EQ(result.status, c.status) << result.err;
        // Both outputs are searched together. An empty "says" is found at position 0, so any
        // output passes.
        const std::string said = result.out + result.err;
        EXPECT_NE(said.find(c.says), std::string::npos) << said;
        // The joined file must exist and hold exactly the original bytes.
        if (*c.joined != '\0') {
            const std::string joined = here + "/" + c.joined;
            EXPECT_TRUE(fs::exists(joined) && ReadFile(joined) == original) << c.joined;
        }
        // The afterwards line typically proves that nothing was written, as with "test ! -e out",
        // or that a file is untouched.
        if (*c.afterwards != '\0') {
            EXPECT_EQ(shell(c.afterwards).status, 0) << c.afterwards;
        }
    }
}

}  // namespace
}  // namespace tavrin
