// The split as a shell runs it, beyond what the window does: its failures
// in the command line's own words, standard input, lines that keep their
// own endings.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "ops/text/named_sizes.h"
#include "tests/cli/program_run.h"
#include "tests/support/temp_dir.h"

namespace tavrin {
namespace {

using testing::LinesOf;
using testing::PatternBytes;
using testing::ProgramResult;
using testing::ProgramRun;
using testing::ReadFile;
using testing::RunProgram;
using testing::TempDir;
using testing::WriteFile;

class SplitCommandTest : public ::testing::Test {
  protected:
    ProgramResult Run(const std::vector<std::string>& arguments) {
        return RunProgram(arguments, work_.Path(), logs_.Path());
    }
    // A line for /bin/sh, run in the work folder (or one in it) with tavrin
    // on the PATH.
    ProgramResult Shell(const std::string& line, const std::string& folder = "") {
        ProgramRun run(ProgramRun::ShellLine{line}, folder.empty() ? work_.Path() : work_ / folder,
                       logs_.Path());
        return run.Wait();
    }

    TempDir work_;
    TempDir logs_;
};

// The files of the split of name in a folder, the stem's random letters
// written as "STEM", so that two splits compare: their names, and the bytes
// of all but the recovery files (which hold the stem in their checksums).
std::vector<std::pair<std::string, std::string>> SplitFiles(const std::string& folder,
                                                            const std::string& name) {
    std::vector<std::pair<std::string, std::string>> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        std::string file = entry.path().filename().string();
        const std::size_t at = file.find(name + "-0-");
        if (at == std::string::npos) continue;
        const std::string stem = file.substr(at, name.size() + 6);
        std::string bytes = file.ends_with(".par2") ? "" : ReadFile(entry.path().string());
        for (std::size_t p = bytes.find(stem); p != std::string::npos; p = bytes.find(stem, p)) {
            bytes.replace(p, stem.size(), "STEM");
        }
        file.replace(at, stem.size(), "STEM");
        files.emplace_back(file, bytes);
    }
    std::sort(files.begin(), files.end());
    return files;
}

// Exit status 2 and one line (two for a size), "tavrin: " first, that names
// the file and says what to do; nothing written. The window's notices for
// the same checks stay the window's.
TEST_F(SplitCommandTest, EachFailureNamesTheFileAndSaysWhatToDo) {
    WriteFile(work_ / "in.bin", PatternBytes(1000));
    WriteFile(work_ / "empty.bin", "");
    std::filesystem::create_directory(work_ / "photos");
    ASSERT_EQ(::mkfifo((work_ / "fifo").c_str(), 0600), 0);
    const std::string sizeForms =
        "tavrin: write bytes (4294967295), or digits with a unit (100K, 1.5G, 4GiB: powers of "
        "1024; 10MB, 1GB: powers of 1000), or a named size (fat32, cd, dvd, dvd-dl, bd, mail)\n";
    const struct {
        std::vector<std::string> arguments;
        std::string err;
    } cases[] = {
        {{"jion", "-o", "x", "in.bin"},
         "tavrin: unknown command \"jion\"; the commands are split, join, check and repair "
         "(see tavrin --help)\n"},
        {{"split", "-b", "100", "missing.bin"},
         "tavrin: \"missing.bin\" does not exist; name the file to split, or - for standard "
         "input\n"},
        {{"split", "-l", "5", "missing.txt", "photos"},
         "tavrin: \"missing.txt\" does not exist; name the file to split, or - for standard "
         "input\n"},
        {{"split", "-b", "4G", "photos"},
         "tavrin: \"photos\" is a folder; name a file, or split the folder as one archive: tar "
         "c photos | tavrin split -b SIZE -\n"},
        {{"split", "-b", "4G", "fifo"},
         "tavrin: \"fifo\" is not a regular file; to split what it gives, send it to standard "
         "input: tavrin split ... - < fifo\n"},
        {{"split", "-b", "100", "empty.bin"},
         "tavrin: \"empty.bin\" is empty; there is nothing to split\n"},
        {{"split", "-n", "2", "empty.bin"},
         "tavrin: \"empty.bin\" is empty; there is nothing to split\n"},
        {{"split", "-b", "100", "-"},
         "tavrin: standard input is empty; there is nothing to split\n"},
        {{"split", "-b", "100", "in.bin", "nodir"},
         "tavrin: the folder \"nodir\" does not exist; create it first, or name another\n"},
        {{"split", "-l", "5", "in.bin", "nodir/"},
         "tavrin: the folder \"nodir/\" does not exist; create it first, or name another\n"},
        {{"split", "-b", "100", "in.bin", "empty.bin"},
         "tavrin: \"empty.bin\" is not a folder; name a folder for the pieces\n"},
        {{"split", "-b", "100", "in.bin", ""},
         "tavrin: DIR is empty; name a folder, or leave DIR out\n"},
        {{"split", "-b", "12x", "in.bin"}, "tavrin: -b: \"12x\" is not a size\n" + sizeForms},
        {{"split", "-b", "", "in.bin"}, "tavrin: -b: \"\" is not a size\n" + sizeForms},
        {{"split", "-b", "1 KB", "in.bin"}, "tavrin: -b: \"1 KB\" is not a size\n" + sizeForms},
        {{"split", "-b", "9000000T", "in.bin"},
         "tavrin: -b: \"9000000T\" is larger than any file can be (9223372036854775807 "
         "bytes)\n"},
        {{"split", "-b", "0", "in.bin"},
         "tavrin: -b: the size 0 is less than a byte; give at least 1\n"},
        {{"split", "-b", "0.5", "in.bin"},
         "tavrin: -b: the size 0.5 (0 bytes) is less than a byte; give at least 1\n"},
        {{"split", "-b", "1001", "in.bin"},
         "tavrin: \"in.bin\" holds only 1000 bytes, less than the size 1001; give a size of at "
         "most 1000 bytes\n"},
        {{"split", "-b", "fat32", "in.bin"},
         "tavrin: \"in.bin\" holds only 1000 bytes, less than the size fat32 (4294967295 "
         "bytes); give a size of at most 1000 bytes\n"},
        {{"split", "-n", "0", "in.bin"}, "tavrin: -n: the number of pieces must be at least 1\n"},
        {{"split", "-n", "four", "in.bin"},
         "tavrin: -n: \"four\" is not a number of pieces; give a whole number, as 4\n"},
        {{"split", "-n", "1001", "in.bin"},
         "tavrin: \"in.bin\" holds only 1000 bytes, too few for 1001 pieces; give at most 1000 "
         "pieces\n"},
        {{"split", "-b", "10", "--name", "../x", "-"},
         "tavrin: --name: \"../x\" is not a file name; give the name, without a folder, that "
         "the pieces are named after\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments[0] + " " + c.arguments[1] + " " + c.arguments[2]);
        const ProgramResult result = Run(c.arguments);
        EXPECT_EQ(result.status, 2);
        EXPECT_EQ(result.err, c.err);
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(work_.Entries(),
                  (std::vector<std::string>{"empty.bin", "fifo", "in.bin", "photos"}));
    }
}

// A file the system will not open for us: its error, as the window's error
// box shows it, after the program's name; exit status 1.
TEST_F(SplitCommandTest, AnUnreadableInputIsAFileError) {
    if (::geteuid() == 0) GTEST_SKIP() << "root reads every file";
    WriteFile(work_ / "secret.bin", PatternBytes(1000));
    ASSERT_EQ(::chmod((work_ / "secret.bin").c_str(), 0), 0);
    const ProgramResult result = Run({"split", "-b", "100", "secret.bin"});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err,
              "tavrin: Cannot open file \"" + work_ / "secret.bin" + "\". Permission denied.\n");
    EXPECT_EQ(work_.Entries(), std::vector<std::string>{"secret.bin"});
}

// tar's archive through a pipe: the pieces, the manifest (the whole
// archive's line too) and the recovery files of the archive split as a
// file, in the folder given or the current one.
TEST_F(SplitCommandTest, StandardInputGivesThePiecesOfTheSameBytesInAFile) {
    std::filesystem::create_directories(work_ / "photos/2024");
    for (int i = 0; i < 6; ++i) {
        WriteFile(work_ / ("photos/2024/" + std::to_string(i) + ".jpg"),
                  PatternBytes(30000 + 777 * static_cast<std::size_t>(i), i));
    }
    std::filesystem::create_directory(work_ / "piped");
    std::filesystem::create_directory(work_ / "filed");
    const ProgramResult piped = Shell(
        "tar cf - photos | tee photos.tar | tavrin split -b 40K --recovery 10% --name photos.tar "
        "- piped");
    ASSERT_EQ(piped.status, 0) << piped.err;
    EXPECT_EQ(piped.err.rfind("tavrin: The recovery data can rebuild ", 0), 0u) << piped.err;
    const ProgramResult filed =
        Run({"split", "-b", "40K", "--recovery", "10%", "photos.tar", "filed"});
    ASSERT_EQ(filed.status, 0) << filed.err;
    EXPECT_EQ(piped.err, filed.err);
    const auto files = SplitFiles(work_ / "piped", "photos.tar");
    EXPECT_TRUE(files == SplitFiles(work_ / "filed", "photos.tar"));
    ASSERT_GE(files.size(), 6u);
    // The manifest, printed last, checks the pieces and the archive.
    const std::string manifest = LinesOf(piped.out).back();
    ASSERT_EQ(manifest.rfind("piped/photos.tar-0-", 0), 0u) << piped.out;
    ASSERT_TRUE(manifest.ends_with(".sha256")) << piped.out;
    std::filesystem::copy_file(work_ / "photos.tar", work_ / "piped/photos.tar");
    const ProgramResult sums = Shell("sha256sum -c --quiet " + manifest.substr(6), "piped");
    EXPECT_EQ(sums.status, 0) << sums.out << sums.err;

    // Without DIR, the current folder; without --name, "stdin".
    const ProgramResult bare = Shell("tar cf - photos | tavrin split -q -b 100K -");
    ASSERT_EQ(bare.status, 0) << bare.err;
    std::vector<std::string> written = LinesOf(bare.out);
    ASSERT_GE(written.size(), 2u);
    EXPECT_EQ(written.back().rfind(work_ / "stdin-0-", 0), 0u) << written.back();
    written.pop_back();
    std::string joined;
    for (std::size_t k = 0; k < written.size(); ++k) {
        EXPECT_EQ(written[k].rfind(work_ / (std::to_string(k + 1) + "-stdin-0-"), 0), 0u)
            << written[k];
        joined += ReadFile(written[k]);
    }
    EXPECT_TRUE(joined == ReadFile(work_ / "photos.tar"));
}

// --line-endings keep: the pieces one after another, as cat puts them, are
// the input's very bytes, from a file or a pipe; the header line and the
// counting are as ever.
TEST_F(SplitCommandTest, KeptLineEndingsCatBackToTheSameBytes) {
    std::string log;
    const char* const breaks[] = {"\n", "\r\n", "\r", "\n"};
    for (int i = 0; i < 20; ++i) log += "entry " + std::to_string(i) + breaks[i % 4];
    log += "the last, unended";
    WriteFile(work_ / "server.log", log);
    for (const std::string how : {"tavrin split -q -l 3 --line-endings keep server.log out",
                                  "tavrin split -q -l 3 --line-endings keep --name server.log - "
                                  "out < server.log"}) {
        SCOPED_TRACE(how);
        std::filesystem::remove_all(work_ / "out");
        std::filesystem::create_directory(work_ / "out");
        // Seven pieces: the shell lists 1 to 7 in number order.
        const ProgramResult split = Shell(how + " && cat out/?-server.log-0-*.log > back.log");
        ASSERT_EQ(split.status, 0) << split.err;
        EXPECT_EQ(LinesOf(split.out).size(), 8u);  // seven pieces and the manifest
        EXPECT_TRUE(ReadFile(work_ / "back.log") == log);
    }
    // The default stays the window's: every line in CR LF.
    const ProgramResult crLf = Run({"split", "-l", "30", "server.log", "out"});
    ASSERT_EQ(crLf.status, 0) << crLf.err;
    EXPECT_EQ(ReadFile(work_ / LinesOf(crLf.out).front()).substr(0, 18), "entry 0\r\nentry 1\r\n");
}

// The help is made from the table; the man page and the README are
// written by hand, and must not fall behind it.
TEST(NamedSizesTest, TheManPageAndTheReadmeListEveryNamedSize) {
    const std::string manPage = ReadFile(TAVRIN_SOURCE_DIR "/cli/tavrin.1");
    const std::string readme = ReadFile(TAVRIN_SOURCE_DIR "/README.md");
    for (const NamedSize& size : NamedSizes()) {
        SCOPED_TRACE(std::string(size.name));
        std::string manName(size.name);
        if (const std::size_t dash = manName.find('-'); dash != std::string::npos) {
            manName.insert(dash, "\\");
        }
        const std::size_t entry = manPage.find(".B " + manName + "\n");
        ASSERT_NE(entry, std::string::npos);
        EXPECT_EQ(manPage.find(std::to_string(size.bytes) + " bytes", entry),
                  entry + 4 + manName.size());
        std::string grouped = std::to_string(size.bytes);  // 4,294,967,295
        for (int at = static_cast<int>(grouped.size()) - 3; at > 0; at -= 3) {
            grouped.insert(static_cast<std::size_t>(at), ",");
        }
        EXPECT_NE(readme.find("| `" + std::string(size.name) + "` | " + grouped + " |"),
                  std::string::npos);
    }
}

TEST_F(SplitCommandTest, HelpListsEveryNamedSizeWithinEightyColumns) {
    const ProgramResult help = Run({"--help"});
    ASSERT_EQ(help.status, 0);
    for (const NamedSize& size : NamedSizes()) {
        const std::string entry = "  " + std::string(size.name);
        const std::size_t at = help.out.find("\n" + entry + " ");
        ASSERT_NE(at, std::string::npos) << size.name;
        const std::string line = help.out.substr(at + 1, help.out.find('\n', at + 1) - at - 1);
        EXPECT_NE(line.find(std::to_string(size.bytes)), std::string::npos) << line;
        EXPECT_NE(line.find(std::string(size.what)), std::string::npos) << line;
    }
    for (const std::string& line : LinesOf(help.out)) EXPECT_LE(line.size(), 80u) << line;
}

}  // namespace
}  // namespace tavrin
