// The manifest of a split and the joins that verify against it.
#include "ops/checksums/manifest.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "ops/checksums/manifest_check.h"
#include "ops/checksums/piece_verifier.h"
#include "ops/files/file_errors.h"
#include "ops/files/path_rules.h"
#include "ops/join/join_files.h"
#include "ops/join/join_plan.h"
#include "ops/pieces/piece_name.h"
#include "ops/split/split_by_lines.h"
#include "ops/split/split_by_size.h"
#include "tests/support/pieces_in_order.h"
#include "tests/support/temp_dir.h"

namespace tavrin {
namespace {

using testing::PatternBytes;
using testing::PiecesInOrder;
using testing::ReadFile;
using testing::RecordingNotifier;
using testing::RecordingProgress;
using testing::TempDir;
using testing::WriteFile;

// The manifest beside a piece.
std::string ManifestOf(const std::string& piece) {
    // Only the first field of the Manifest is filled, with the piece's path, so PathBeside can
    // place stem + ".sha256" in the piece's folder. ParsePieceName is dereferenced as it stands,
    // so the argument must parse as a piece name.
    return PathBeside(Manifest{piece, {}, {}, {}}, ParsePieceName(piece)->stem + ".sha256");
}

// The one manifest in dir.
std::string ManifestIn(const TempDir& dir) {
    // Every entry ending in ".sha256" is collected. A count other than one is recorded as a
    // failure, but the function still returns the first match, or an empty string when there is
    // none, so the caller's own checks go on.
    std::vector<std::string> found;
    for (const std::string& name : dir.Entries()) {
        if (name.ends_with(".sha256")) found.push_back(dir / name);
    }
    EXPECT_EQ(found.size(), 1u);
    return found.empty() ? std::string() : found.front();
}

// The bytes are written to a file of their own and hashed with Sha256OfFile, so each expected
// digest comes from file contents rather than from anything the split reports.
std::string Sha256Of(const std::string& bytes) {
    TempDir dir;
    WriteFile(dir / "bytes", bytes);
    return Sha256OfFile(dir / "bytes");
}

// The split writes its manifest into the output folder beside the pieces, and ManifestIn expects
// exactly one file there ending in ".sha256".
TEST(ManifestTest, ASplitBySizeListsEachPieceInNumberOrderThenTheWholeInput) {
    TempDir in, out;
    const std::string contents = PatternBytes(25000);
    WriteFile(in / "data.bin", contents);
    RecordingProgress progress;
    SplitBySize(in / "data.bin", 2000, out.Path(), progress);  // 13 pieces: 10 sorts before 2
    // PiecesInOrder sorts by piece number, not as text, and the manifest must follow that same
    // order.
    const std::vector<std::string> pieces = PiecesInOrder(out.Path());
    ASSERT_EQ(pieces.size(), 13u);

    // Each expected line is the digest, two blanks, and the bare file name, with no folder. The
    // whole input follows last, under its own name.
    std::string expected;
    for (const std::string& piece : pieces) {
        expected += Sha256Of(ReadFile(piece)) + "  " + FileNamePart(piece) + "\n";
    }
    expected += Sha256Of(contents) + "  data.bin\n";
    const std::string manifest = ManifestIn(out);
    EXPECT_EQ(ReadFile(manifest), expected);
    // Named after the stem, and told of after the last piece.
    EXPECT_EQ(FileNamePart(manifest), FileNamePart(pieces[0]).substr(2) + ".sha256");
    // The manifest must be the last path the split reports. Slicing two characters off the first
    // piece's name drops its "1-", which leaves the stem, for example "data.bin-..." from
    // "1-data.bin-...".
    EXPECT_EQ(progress.written.back(), manifest);
}

// As lenient as sha256sum -c with what editors and tools make of a
// manifest, strict with everything else: a manifest that cannot be read
// says where and why, and is never taken for "no manifest".
TEST(ManifestTest, ReadsWhatToolsMakeAndSaysWhereAnythingElseIsWrong) {
    const std::string digest(64, 'a');
    const std::string upper(64, 'A');
    const std::string piece1 = digest + "  1-x.bin-0-ABC\n";
    const std::string piece2 = digest + "  2-x.bin-0-ABC\n";
    // An empty problem means the text must be read. Any other problem means reading must throw a
    // ManifestError whose message is the manifest's path followed by that problem.
    const struct {
        const char* label;
        std::string text;
        std::size_t pieces;   // read with this many pieces...
        std::string problem;  // ...or refused with ", line N: ..." or ": ..."
    } cases[] = {
        {"pieces and the whole", piece1 + piece2 + digest + "  x.bin\n", 2, ""},
        {"pieces of a split by lines, binary marks, CR LF",
         upper + " *1-x.txt-0-ABC.txt\r\n" + digest + " *2-x.txt-0-ABC.txt\r\n", 2, ""},
        {"a byte-order mark, blank lines", "\xEF\xBB\xBF" + piece1 + "\n  \n" + piece2 + "\n", 2,
         ""},
        {"BSD tag lines",
         "SHA256 (1-x.bin-0-ABC) = " + digest + "\nSHA256 (x.bin) = " + upper + "\n", 1, ""},
        {"lines out of order", piece2 + piece1, 2, ""},
        {"no piece", digest + "  x.bin\n", 0, ": no piece is listed"},
        {"empty", "", 0, ": no piece is listed"},
        {"two splits", piece1 + digest + "  1-x.bin-0-ABD\n" + digest + "  x.bin\n", 0,
         ", line 3: a second line for a file that is not a piece of \"x.bin-0-ABC\" (\"x.bin\")"},
        {"a piece twice", piece1 + piece1, 0, ", line 2: piece \"1-x.bin-0-ABC\" is listed twice"},
        {"one blank between", piece1 + digest + " 2-x.bin-0-ABC\n", 0,
         ", line 2: two blanks (or a blank and \"*\") must follow the checksum"},
        {"a short digest", digest.substr(1) + "  1-x.bin-0-ABC\n", 0,
         ", line 1: the checksum is not 64 hexadecimal digits"},
        {"a bad digit", piece1 + "g" + digest.substr(1) + "  2-x.bin-0-ABC\n", 0,
         ", line 2: the checksum is not 64 hexadecimal digits"},
        {"a bad escape", piece1 + "\\" + digest + "  2-x\\t.bin-0-ABC\n", 0,
         ", line 2: the name holds an escape other than \\\\, \\n or \\r"},
        {"text", "hello\n", 0, ", line 1: not a checksum line"},
        {"no name", digest + "  \n", 0, ", line 1: the name is missing"},
    };
    TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // The same file is rewritten for every case, so no case sees another case's text.
        WriteFile(dir / "m.sha256", c.text);
        try {
            // If a refused case is read, the check on c.problem fails it. If a case that should be
            // read throws instead, its message is compared with the bare path and fails.
            const Manifest manifest = ReadManifest(dir / "m.sha256");
            EXPECT_EQ(manifest.pieces.size(), c.pieces);
            EXPECT_EQ(manifest.pieces.front().digest, digest);
            // In "lines out of order", piece 2 comes first in the text, so this shows that the
            // pieces are held in number order, not in the order they were written.
            EXPECT_EQ(manifest.pieces.front().name.substr(0, 2), "1-");
            EXPECT_EQ(c.problem, "");
        } catch (const ManifestError& e) {
            EXPECT_EQ(e.what(), dir / "m.sha256" + c.problem);
        }
    }
}

// A name from a stranger's manifest is shown in a message, never obeyed by
// the terminal that shows it, and never breaks the message's line.
TEST(ManifestTest, NamesFromAManifestAreShownWithoutTheirControlCharacters) {
    const std::string digest(64, 'a');
    TempDir dir;
    // The leading backslash marks the name as escaped, so "\\n" becomes a newline, while the ESC
    // byte is raw. Listing the name twice is what brings it into an error message.
    WriteFile(dir / "m.sha256", "\\" + digest + "  1-x\\n\x1b[2J-0-ABC\n" + "\\" + digest +
                                    "  1-x\\n\x1b[2J-0-ABC\n");
    try {
        ReadManifest(dir / "m.sha256");
        // Reading a manifest with a duplicated piece must throw. Reaching this line means it did
        // not.
        ADD_FAILURE() << "read";
    } catch (const ManifestError& e) {
        // Both the newline decoded from the escape and the raw ESC come out as \x hex escapes, so
        // the message stays on one line.
        EXPECT_EQ(e.what(),
                  dir / "m.sha256" + ", line 2: piece \"1-x\\x0a\\x1b[2J-0-ABC\" is listed twice");
    }
    // PieceMissingText escapes a raw carriage return in the same way.
    EXPECT_EQ(PieceMissingText("2-x\r-0-ABC"), "Piece \"2-x\\x0d-0-ABC\" is missing.");
}

// One split of 7,000 bytes into 3 pieces, and joins of its pieces.
class VerifiedJoinTest : public ::testing::Test {
  protected:
    void SetUp() override {
        WriteFile(in_ / "data.bin", original_);
        RecordingProgress progress;
        // 7,000 bytes at 2,500 per piece gives pieces of 2,500, 2,500 and 2,000 bytes.
        SplitBySize(in_ / "data.bin", 2500, pieces_.Path(), progress);
        files_ = PiecesInOrder(pieces_.Path());
        manifest_ = ManifestIn(pieces_);
    }

    const std::string original_ = PatternBytes(7000);
    // Separate folders for input, pieces and output let the None cases check that nothing at all
    // was left in out_.
    TempDir in_, pieces_, out_;
    std::vector<std::string> files_;
    std::string manifest_;
};

TEST_F(VerifiedJoinTest, EachJoinSaysWhatItFoundAndLeavesThePiecesAsTheyWere) {
    ASSERT_EQ(files_.size(), 3u);
    const std::string manifestText = ReadFile(manifest_);
    // A second split of the same input beside the first, for a piece of
    // another split: the stem rule keeps its names apart.
    RecordingProgress progress;
    // This second split goes into the same folder, adding three pieces under another stem and a
    // second manifest.
    SplitBySize(in_ / "data.bin", 2500, pieces_.Path(), progress);
    std::string otherPiece;
    // Any "2-" entry other than the first split's middle piece must belong to the second split.
    // The ASSERT that follows shows that one exists.
    for (const std::string& name : pieces_.Entries()) {
        if (name.starts_with("2-") && pieces_ / name != files_[1]) otherPiece = pieces_ / name;
    }
    ASSERT_FALSE(otherPiece.empty());
    const std::string name3 = FileNamePart(files_[2]);
    // The path of the other split's manifest is derived from its piece, for the notice that names
    // both manifests.
    const std::string otherManifest = ManifestOf(otherPiece);
    // Without a manifest, a join still finishes, but its notice adds kUnverifiedRemark after
    // "Done.".
    const std::string unverified = std::string("Done.\n") + kUnverifiedRemark;

    // Original means the output equals the input. None means out_ is empty. AsWritten means the
    // output is the three pieces joined, damaged bytes included, which is what an unverified join
    // yields.
    enum class Output { Original, None, AsWritten };
    const struct {
        const char* label;
        std::vector<std::string> files;
        bool flipByteInPiece2;
        bool removeManifest;
        std::vector<std::string> notices;
        std::string error;
        Output output;
    } cases[] = {
        {"intact", files_, false, false, {"Done."}, "", Output::Original},
        {"one byte flipped in the middle piece",
         files_,
         true,
         false,
         {},
         "Piece \"" + files_[1] + "\" is damaged: its checksum differs from " + manifest_ + ".",
         // Written under a temporary name, which never takes the output's.
         Output::None},
        {"a piece left out",
         {files_[0], files_[1]},
         false,
         false,
         {"Piece \"" + name3 +
          "\" is not among the files given: give all the pieces, or one of them alone."},
         "",
         Output::None},
        {"a piece of another split",
         {files_[0], otherPiece, files_[2]},
         false,
         false,
         {"The files are of more than one split: " + manifest_ + " and " + otherManifest + "."},
         "",
         Output::None},
        {"no manifest, one byte flipped", files_, true, true, {unverified}, "", Output::AsWritten},
        {"no manifest", files_, false, true, {unverified}, "", Output::Original},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const std::string piece2 = ReadFile(files_[1]);
        std::string damaged = piece2;
        if (c.flipByteInPiece2) {
            // Offset 1234 lies inside piece 2's 2,500 bytes, and XOR with 0x20 changes one bit, so
            // the byte always differs from what it was.
            damaged[1234] = static_cast<char>(damaged[1234] ^ 0x20);
            WriteFile(files_[1], damaged);
        }
        if (c.removeManifest) std::filesystem::rename(manifest_, manifest_ + ".away");
        const std::string output = out_ / "joined.bin";
        RecordingProgress joinProgress;
        RecordingNotifier notifier;
        std::string error;
        // Only PieceDamagedError is caught. Any other exception escapes and fails the test.
        try {
            RequestJoin({c.files, output}, joinProgress, notifier);
        } catch (const PieceDamagedError& e) {
            error = e.what();
        }
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(notifier.messages, c.notices);
        switch (c.output) {
            case Output::Original:
                EXPECT_EQ(ReadFile(output), original_);
                break;
            case Output::None:
                EXPECT_TRUE(out_.Entries().empty());
                break;
            case Output::AsWritten:
                EXPECT_EQ(ReadFile(output), ReadFile(files_[0]) + damaged + ReadFile(files_[2]));
                break;
        }
        // The pieces and the manifest stay as they were.
        EXPECT_EQ(ReadFile(files_[1]), damaged);
        if (c.removeManifest) std::filesystem::rename(manifest_ + ".away", manifest_);
        EXPECT_EQ(ReadFile(manifest_), manifestText);

        // Restoring piece 2 and removing the output gives each case the same three pieces and an
        // empty out_.
        WriteFile(files_[1], piece2);
        std::filesystem::remove(output);
    }
}

TEST_F(VerifiedJoinTest, ASplitByLinesIsVerifiedAsWell) {
    TempDir lines;
    WriteFile(in_ / "notes.txt", "one\ntwo\nthree\nfour\nfive\n");
    RecordingProgress progress;
    // Two lines per piece: the five lines give pieces of two, two and one line.
    SplitByLines(in_ / "notes.txt", lines.Path(), 2, false, progress);
    const std::vector<std::string> files = PiecesInOrder(lines.Path());
    ASSERT_EQ(files.size(), 3u);
    // Changing both a letter and the line ending counts as damage. The join throws before any
    // notice is sent.
    WriteFile(files[2], "fivE\r\n");
    RecordingNotifier notifier;
    EXPECT_THROW(RequestJoin({files, out_ / "notes.txt"}, progress, notifier), PieceDamagedError);
    EXPECT_TRUE(notifier.messages.empty());
}

}  // namespace
}  // namespace tavrin

namespace tavrin {
namespace {

// A check's line names a piece as sha256sum -c does, and never hands a
// terminal a control character from someone else's manifest.
TEST(ManifestTest, ACheckLineEscapesWhatATerminalWouldObey) {
    // The case with a backslash inside a name runs only where NativePath leaves "/" unchanged.
    const bool backslashIsText = testing::NativePath("/") == "/";
    const struct {
        std::string path;
        std::string line;
    } cases[] = {
        {"a/1-x", "a/1-x: OK"},
        {"a/1-x\ny", "\\a/1-x\\ny: OK"},
        {"a/1-x\ry", "\\a/1-x\\ry: OK"},
        {"a/1-\x1b[2Jx", "\\a/1-\\x1b[2Jx: OK"},
        {"a/1-\x07x\x7f", "\\a/1-\\x07x\\x7f: OK"},
    };
    for (const auto& c : cases) {
        // As the expected lines show, any path that needs escaping makes the line start with a
        // backslash. A newline becomes \n, a carriage return becomes \r, and other control bytes
        // such as ESC, BEL and DEL become \xHH.
        EXPECT_EQ(PieceCheckLine({c.path, PieceState::Intact}), c.line);
    }
    if (backslashIsText) {
        // A backslash in the name is doubled, which also adds the leading backslash. A Missing
        // state ends the line in ": missing".
        EXPECT_EQ(PieceCheckLine({"a/1-x\\y", PieceState::Missing}), "\\a/1-x\\\\y: missing");
    }
}

}  // namespace
}  // namespace tavrin
