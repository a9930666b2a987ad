// Pieces received with their manifest from someone else, joined from the
// command line: the manifest is the contract, and it names a file, never a
// place.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tests/cli/program_run.h"
#include "tests/support/temp_dir.h"

namespace tavrin {
namespace {

using testing::LinesOf;
using testing::PatternBytes;
using testing::ProgramResult;
using testing::ReadFile;
using testing::RunProgram;
using testing::TempDir;
using testing::WriteFile;
namespace fs = std::filesystem;

// One split of movie.avi into three pieces, as received: root/recv holds
// the pieces and the manifest, root/here is the current folder of the join.
struct Received {
    // Builds a fresh received set for each use: movie.avi is written into recv, split there into
    // pieces of at most 100000 bytes, then removed, so only the pieces can rebuild it. With 250000
    // bytes that gives three pieces of 100000, 100000 and 50000.
    Received() {
        fs::create_directory(root / "recv");
        fs::create_directory(root / "here");
        WriteFile(root / "recv/movie.avi", original);
        const ProgramResult split =
            RunProgram({"split", "-b", "100000", "movie.avi"}, root / "recv", logs.Path());
        EXPECT_EQ(split.status, 0) << split.err;
        fs::remove(root / "recv/movie.avi");
        // Split's standard output names each piece on its own line and the manifest last, so the
        // names come from there rather than being assumed.
        pieces = LinesOf(split.out);
        manifest = pieces.back();
        pieces.pop_back();
        // Each manifest line holds a 64-character digest, two more characters, then the name; the
        // substr(0, 64), substr(0, 66) and substr(66) calls below rely on that layout.
        lines = LinesOf(ReadFile(manifest));
    }

    // The manifest's lines from first to last, each followed by LF.
    std::string Text(const std::vector<std::string>& chosen) const {
        // Lines are joined exactly as chosen, so callers can drop, reorder or rewrite lines to
        // craft a manifest.
        std::string text;
        for (const std::string& line : chosen) text += line + "\n";
        return text;
    }
    // The piece lines and the whole input's line with its name replaced.
    std::string WithWholeName(const std::string& name) const {
        // Keeps the first 66 characters of the whole input's line, its digest and separator, so
        // only the name changes. For example, WithWholeName("x") gives the three piece lines
        // untouched and then that digest followed by x.
        return Text({lines[0], lines[1], lines[2], lines[3].substr(0, 66) + name});
    }

    // 250000 bytes at -b 100000 gives exactly three pieces, which the indices 0 to 2 of pieces and
    // 0 to 3 of lines assume.
    const std::string original = PatternBytes(250000, 3);
    TempDir root, logs;
    std::vector<std::string> pieces;  // 1-, 2-, 3-movie.avi-0-XYZ
    std::string manifest;
    std::vector<std::string> lines;  // three pieces, then movie.avi
};

// Each case may rewrite the manifest and builds its argument list. It states the exit status, the
// exact standard error after the "tavrin: " prefix, and the files the current folder must hold
// afterwards.
TEST(ManifestContractTest, EachCraftedManifestOrListEndsAsItMust) {
    using Text = std::function<std::string(const Received&)>;
    using List = std::function<std::vector<std::string>(const Received&)>;
    const List manifestOnly = [](const Received& r) {
        return std::vector<std::string>{"join", r.manifest};
    };
    const List intoOut = [](const Received& r) {
        return std::vector<std::string>{"join", "-o", "out.bin", r.manifest};
    };
    // An empty std::function tests false, so the loop leaves the manifest as split wrote it. An
    // empty err likewise means standard error must be empty.
    const Text noManifest;  // as split wrote it
    const struct {
        const char* label;
        Text manifest;  // the manifest's text; none: as split wrote it
        List arguments;
        int status;
        Text err;
        std::vector<std::string> here;  // the current folder afterwards
    } cases[] = {
        {"as written", noManifest, manifestOnly, 0, {}, {"movie.avi"}},
        {"a name with ../",
         [](const Received& r) { return r.WithWholeName("../escaped.bin"); },
         manifestOnly,
         0,
         {},
         {"escaped.bin"}},
        {"an absolute name",
         [](const Received& r) { return r.WithWholeName(r.root / "absolute.bin"); },
         manifestOnly,
         0,
         {},
         {"absolute.bin"}},
        {"the name \".\": the stem's",
         [](const Received& r) { return r.WithWholeName("."); },
         manifestOnly,
         0,
         {},
         {"movie.avi"}},
        {"a hidden name: the stem's",
         [](const Received& r) { return r.WithWholeName("../.bashrc"); },
         manifestOnly,
         0,
         {},
         {"movie.avi"}},
        {"an empty name",
         [](const Received& r) { return r.WithWholeName(""); },
         manifestOnly,
         1,
         [](const Received& r) { return r.manifest + ", line 4: the name is missing.\n"; },
         {}},
        {"cut short",
         [](const Received& r) {
             // Only the first two piece lines remain and the whole input's line is gone. The third
             // piece, still on disk, is therefore unlisted and the join stops with status 2.
             return r.Text({r.lines[0], r.lines[1]});
         },
         manifestOnly,
         2,
         [](const Received& r) {
             return "Piece \"" + r.pieces[2] + "\" is not listed in " + r.manifest + ".\n";
         },
         {}},
        {"a piece's line taken out",
         [](const Received& r) {
             // The second piece's line is dropped while the piece stays. pieces[1] is reported as
             // not listed even though the whole input's line is still there.
             return r.Text({r.lines[0], r.lines[2], r.lines[3]});
         },
         manifestOnly,
         2,
         [](const Received& r) {
             return "Piece \"" + r.pieces[1] + "\" is not listed in " + r.manifest + ".\n";
         },
         {}},
        {"a blank line at the end",
         [](const Received& r) { return r.Text(r.lines) + "\n"; },
         manifestOnly,
         0,
         {},
         {"movie.avi"}},
        {"a byte-order mark and CR LF",
         [](const Received& r) {
             // A UTF-8 byte-order mark before the first line and CR LF endings must read the same
             // as the plain manifest.
             std::string text = "\xEF\xBB\xBF";
             for (const std::string& line : r.lines) text += line + "\r\n";
             return text;
         },
         manifestOnly,
         0,
         {},
         {"movie.avi"}},
        {"tag lines",
         [](const Received& r) {
             std::string text;
             for (const std::string& line : r.lines) {
                 // Rewrites each line in the tagged form "SHA256 (name) = digest", taking the name
                 // from column 66 and the digest from the first 64 characters.
                 text += "SHA256 (" + line.substr(66) + ") = " + line.substr(0, 64) + "\n";
             }
             return text;
         },
         manifestOnly,
         0,
         {},
         {"movie.avi"}},
        {"a bad digit",
         [](const Received& r) {
             return r.Text({r.lines[0], "x" + r.lines[1].substr(1), r.lines[2], r.lines[3]});
         },
         intoOut,
         1,
         [](const Received& r) {
             return r.manifest + ", line 2: the checksum is not 64 hexadecimal digits.\n";
         },
         {}},
        {"a piece given twice",
         noManifest,
         [](const Received& r) {
             // No manifest is named and the first piece appears twice, which is refused with
             // status 2 before anything is written.
             return std::vector<std::string>{"join",      "-o",        "out.bin",  r.pieces[0],
                                             r.pieces[0], r.pieces[1], r.pieces[2]};
         },
         2,
         [](const Received& r) { return "\"" + r.pieces[0] + "\" is given twice.\n"; },
         {}},
        {"another file in the list",
         noManifest,
         [](const Received& r) {
             // The lambda writes notes.txt while building the arguments, so it exists when the
             // program runs. It lies in recv, so the root listing below still holds only here and
             // recv.
             WriteFile(r.root / "recv/notes.txt", "notes");
             return std::vector<std::string>{
                 "join",      "-o",        "out.bin",   r.manifest,
                 r.pieces[0], r.pieces[1], r.pieces[2], r.root / "recv/notes.txt"};
         },
         2,
         [](const Received& r) {
             return "\"" + r.root / "recv/notes.txt" + "\" is not one of the pieces " + r.manifest +
                    " lists.\n";
         },
         {}},
        {"a file that is not there",
         noManifest,
         [](const Received& r) {
             return std::vector<std::string>{"join", "-o", "out.bin", r.manifest,
                                             r.root / "recv/gone.bin"};
         },
         2,
         [](const Received& r) {
             return "Piece \"" + r.root / "recv/gone.bin" + "\" is missing.\n";
         },
         {}},
        {"a pattern that also takes the manifest",
         noManifest,
         [](const Received& r) {
             // The manifest given among its own pieces, as a glob would take it, is accepted and
             // out.bin is made.
             return std::vector<std::string>{"join",      "-o",        "out.bin", r.pieces[0],
                                             r.pieces[1], r.pieces[2], r.manifest};
         },
         0,
         {},
         {"out.bin"}},
        {"a piece missing, as given",
         noManifest,
         [](const Received& r) {
             // With --as-given and the second piece left out, the join refuses rather than joining
             // the first and third.
             return std::vector<std::string>{"join",       "-o",        "out.bin",
                                             "--as-given", r.pieces[0], r.pieces[2]};
         },
         2,
         [](const Received& r) {
             return "The pieces of " + r.manifest +
                    " are joined in its order; they cannot be joined as given.\n";
         },
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // A new Received per case, so one case's edits, extra files or outputs never reach the
        // next.
        Received r;
        const std::string here = r.root / "here";
        if (c.manifest) WriteFile(r.manifest, c.manifest(r));
        const std::vector<std::string> arguments = c.arguments(r);
        const ProgramResult join = RunProgram(arguments, here, r.logs.Path());
        EXPECT_EQ(join.status, c.status);
        // Every message is expected with the "tavrin: " prefix. A case without err expects nothing
        // on standard error.
        EXPECT_EQ(join.err, c.err ? "tavrin: " + c.err(r) : "");
        std::vector<std::string> inHere;
        // directory_iterator gives no set order; each case expects at most one name, so the
        // unsorted list can be compared directly.
        for (const auto& entry : fs::directory_iterator(here)) {
            inHere.push_back(entry.path().filename().string());
        }
        EXPECT_EQ(inHere, c.here);
        // Whatever name the join chose, the file's content must be the original 250000 bytes.
        for (const std::string& name : inHere) EXPECT_EQ(ReadFile(here + "/" + name), r.original);
        // Nothing made anywhere else: beside here and recv, in recv.
        std::vector<std::string> inRoot;
        // Written relative to here, "../escaped.bin" would land in root, and the absolute case
        // names root/absolute.bin. Requiring root to hold only here and recv shows that each
        // output went into here under its last component alone.
        for (const auto& entry : fs::directory_iterator(r.root.Path())) {
            inRoot.push_back(entry.path().filename().string());
        }
        std::sort(inRoot.begin(), inRoot.end());
        EXPECT_EQ(inRoot, (std::vector<std::string>{"here", "recv"}));
        // No join, succeeding or failing, may remove or rename a piece.
        for (const std::string& piece : r.pieces) EXPECT_TRUE(fs::exists(piece)) << piece;
    }
}

// A name a manifest gives never replaces a file, -f or not; the user's own
// name (-o) does with -f.
TEST(ManifestContractTest, ANameFromTheManifestNeverReplacesAFile) {
    Received r;
    const std::string here = r.root / "here";
    // Puts a file under the name the manifest gives, in the folder where the join runs.
    WriteFile(here + "/movie.avi", "mine");
    // Even with -f the manifest's name is refused with status 2, the message points to -o, and the
    // file keeps "mine".
    ProgramResult join = RunProgram({"join", "-f", r.manifest}, here, r.logs.Path());
    EXPECT_EQ(join.status, 2);
    EXPECT_EQ(join.err,
              "tavrin: \"" + here + "/movie.avi\" already exists; name the output with -o\n");
    EXPECT_EQ(ReadFile(here + "/movie.avi"), "mine");
    // The same name, given by the user with -o and -f, does replace the file with the original.
    join = RunProgram({"join", "-f", "-o", "movie.avi", r.manifest}, here, r.logs.Path());
    EXPECT_EQ(join.status, 0) << join.err;
    EXPECT_EQ(ReadFile(here + "/movie.avi"), r.original);
}

// Every piece intact, yet not the original: a line of a piece taken out with
// its piece, or the pieces' lines swapped with their digests. The whole
// input's line tells, and nothing takes the output's name.
TEST(ManifestContractTest, AJoinThatIsNotTheOriginalFailsLikeADamagedPiece) {
    const struct {
        const char* label;
        std::function<std::string(Received&)> edit;
        int status;
        std::function<std::string(Received&)> err;
    } cases[] = {
        // The gap its numbers leave tells before anything is written.
        {"a piece and its line gone",
         [](Received& r) {
             // Removing the second piece and its line leaves the first and third listed. The join
             // reports the gap as a missing piece, status 2, rather than joining the two.
             fs::remove(r.pieces[1]);
             return r.Text({r.lines[0], r.lines[2], r.lines[3]});
         },
         2, [](Received& r) { return "Piece \"" + r.pieces[1] + "\" is missing.\n"; }},
        {"two pieces swapped, their lines too",
         [](Received& r) {
             // Swaps the first two pieces' contents on disk.
             const std::string first = ReadFile(r.pieces[0]);
             WriteFile(r.pieces[0], ReadFile(r.pieces[1]));
             WriteFile(r.pieces[1], first);
             const std::string name0 = r.lines[0].substr(66), name1 = r.lines[1].substr(66);
             // Each of these lines keeps its own name but takes the other's digest, so every piece
             // still matches its line. Only the whole input's line can show that the join is
             // wrong, giving status 1.
             return r.Text({r.lines[1].substr(0, 66) + name0, r.lines[0].substr(0, 66) + name1,
                            r.lines[2], r.lines[3]});
         },
         1,
         [](Received& r) {
             return "The joined file is not \"movie.avi\": its checksum differs from " +
                    r.manifest + ".\n";
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        Received r;
        // The edit runs before the manifest is replaced because it may also remove or rewrite
        // pieces.
        WriteFile(r.manifest, c.edit(r));
        const std::string here = r.root / "here";
        const ProgramResult join = RunProgram({"join", r.manifest}, here, r.logs.Path());
        EXPECT_EQ(join.status, c.status);
        EXPECT_EQ(join.err, "tavrin: " + c.err(r));
        // Both failures leave here empty, with no output and no partial file under movie.avi.
        EXPECT_TRUE(fs::is_empty(here));
    }
}

// check goes on past a piece it cannot read as a file, and names a piece of
// the split that the manifest does not list.
TEST(ManifestContractTest, CheckReportsEveryPieceAndThoseNotListed) {
    Received r;
    // Drops the third piece's line while the piece stays on disk.
    WriteFile(r.manifest, r.Text({r.lines[0], r.lines[1], r.lines[3]}));
    fs::remove(r.pieces[1]);
    // A directory now stands where the second piece was, so check cannot read it as a file and
    // must still go on to the third.
    fs::create_directory(r.pieces[1]);
    // Check prints one line per piece on standard output, nothing on standard error, and exits
    // with 1.
    const ProgramResult check = RunProgram({"check", r.manifest}, r.root.Path(), r.logs.Path());
    EXPECT_EQ(check.status, 1);
    EXPECT_EQ(check.out, r.pieces[0] + ": OK\n" + r.pieces[1] + ": not a regular file\n" +
                             r.pieces[2] + ": not listed\n");
    EXPECT_EQ(check.err, "");

    // And a manifest that cannot be read is said to be so.
    WriteFile(r.manifest, "\n" + r.lines[0] + "\nnonsense\n");
    const ProgramResult unreadable =
        RunProgram({"check", r.manifest}, r.root.Path(), r.logs.Path());
    EXPECT_EQ(unreadable.status, 1);
    EXPECT_EQ(unreadable.err, "tavrin: " + r.manifest + ", line 3: not a checksum line.\n");
}

}  // namespace
}  // namespace tavrin
