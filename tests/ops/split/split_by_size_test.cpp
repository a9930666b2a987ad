/*
 * Tests the split-by-size request end to end: the pieces' sizes, order and names, an even split
 * into a given number of pieces, the progress reports, each check's notice and refusal kind, sizes
 * that need 64 bits, and names that keep repeated splits apart. Each case writes a patterned input
 * to a temporary folder, runs RequestSplitBySize, then reads the pieces back in piece-number order
 * and joins them to compare with the input. Fixture tests use the shared in_ and out_ folders,
 * while the looping tests make fresh folders and recorders for each case.
 */
#include "ops/split/split_by_size.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <regex>
#include <set>

#include "ops/files/file_errors.h"
#include "ops/text/integer_text.h"
#include "tests/ops/split/split_by_size_fixture.h"
#include "tests/support/pieces_in_order.h"
#include "tests/support/system_reasons.h"
#include "tests/support/temp_dir.h"
#include "tests/support/under_wine.h"

namespace tavrin {
namespace {

using testing::Failure;
using testing::PatternBytes;
using testing::PiecesInOrder;
using testing::ReadFile;
using testing::ReasonFor;
using testing::RecordingNotifier;
using testing::RecordingProgress;
using testing::TempDir;
using testing::WriteFile;

TEST_F(SplitBySizeTest, PiecesHoldTheInputInOrder) {
    struct Case {
        std::size_t fileSize;
        std::string sizeText;
        SizeUnit unit;
        std::vector<std::size_t> pieceSizes;
    };
    // A kilobyte is 1024 bytes: 10240 bytes at 4 KB give 4096, 4096 and 2048. "0012" reads as 12,
    // so 36 bytes make three full pieces and an empty fourth. 2621440 bytes at 1 MB give two
    // 1048576-byte pieces and half of one.
    const Case cases[] = {
        {10240, "4", SizeUnit::Kilobytes, {4096, 4096, 2048}},
        {10000, "10000", SizeUnit::Bytes, {10000, 0}},   // cut at its own size: empty second piece
        {36, "0012", SizeUnit::Bytes, {12, 12, 12, 0}},  // a whole multiple: empty last piece
        {25, "10", SizeUnit::Bytes, {10, 10, 5}},
        {2621440, "1", SizeUnit::Megabytes, {1048576, 1048576, 524288}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sizeText + " unit " + std::to_string(static_cast<int>(c.unit)));
        TempDir in, out;
        const std::string contents = PatternBytes(c.fileSize);
        WriteFile(in / "in.bin", contents);
        RecordingProgress progress;
        RecordingNotifier notifier;
        // out / "" names the folder with a trailing separator; the pieces still land directly in
        // it, as the name check below shows.
        RequestSplitBySize({in / "in.bin", out / "", c.sizeText, c.unit}, progress, notifier);

        EXPECT_EQ(notifier.messages, std::vector<std::string>{"Done"});
        std::string joined;
        std::vector<std::size_t> sizes;
        for (const std::string& path : PiecesInOrder(out.Path())) {
            // The n-th piece's name starts with n, then "-in.bin-0-"; sizes.size() + 1 is the
            // number of the piece being checked.
            EXPECT_EQ(path.rfind(out / (std::to_string(sizes.size() + 1) + "-in.bin-0-"), 0), 0u)
                << path;
            const std::string piece = ReadFile(path);
            sizes.push_back(piece.size());
            joined += piece;
        }
        EXPECT_EQ(sizes, c.pieceSizes);
        EXPECT_EQ(joined, contents);
        // After a successful split the bar is hidden and set back to 0.
        EXPECT_FALSE(progress.visible);
        EXPECT_EQ(progress.position, 0);
    }
}

// A number of pieces: exactly that many, none empty, sizes differing by at
// most one byte with the longer ones first, together the input.
TEST(SplitIntoPiecesTest, GivesThatManyPiecesOfEvenSizes) {
    for (const int count : {1, 2, 7}) {
        // For count 1 the size count - 1 is 0, an empty input, refused like any size below the
        // count. For 7 pieces of 1000003 bytes, 1000003 = 7 × 142857 + 4, so four pieces of 142858
        // bytes come first, then three of 142857.
        for (const std::size_t fileSize :
             {std::size_t{1}, std::size_t(count - 1), std::size_t(count), std::size_t(count + 1),
              std::size_t{1000003}}) {
            SCOPED_TRACE(std::to_string(fileSize) + " bytes in " + std::to_string(count));
            TempDir in, out;
            const std::string contents = PatternBytes(fileSize);
            WriteFile(in / "in.bin", contents);
            RecordingProgress progress;
            RecordingNotifier notifier;
            RequestSplitBySize({in / "in.bin", out / "", std::to_string(count), SizeUnit::Pieces},
                               progress, notifier);

            // Fewer bytes than pieces is refused with a notice and nothing is written, not even an
            // empty piece.
            if (fileSize < static_cast<std::size_t>(count)) {
                EXPECT_EQ(notifier.messages,
                          std::vector<std::string>{
                              "Number of pieces should not be more than the Input File size."});
                EXPECT_TRUE(out.Entries().empty());
                continue;
            }
            EXPECT_EQ(notifier.messages, std::vector<std::string>{"Done"});
            std::string joined;
            std::vector<std::size_t> sizes;
            for (const std::string& path : PiecesInOrder(out.Path())) {
                const std::string piece = ReadFile(path);
                sizes.push_back(piece.size());
                joined += piece;
            }
            ASSERT_EQ(sizes.size(), static_cast<std::size_t>(count));
            // Sorted over reverse iterators means the sizes never rise from one piece to the next.
            EXPECT_TRUE(std::is_sorted(sizes.rbegin(), sizes.rend()));  // longer ones first
            // The sizes are unsigned, but since they never rise, front minus back can't wrap below
            // zero.
            EXPECT_LE(sizes.front() - sizes.back(), 1u);
            EXPECT_GE(sizes.back(), 1u);  // no empty piece
            EXPECT_EQ(joined, contents);
            EXPECT_FALSE(progress.visible);
            EXPECT_EQ(progress.positions.back(), 100);
        }
    }
}

TEST_F(SplitBySizeTest, ProgressRisesFromZeroToHundredAndIsHiddenAfterwards) {
    // 1000 bytes at 7 bytes give 142 full pieces (994 bytes) and one of 6 bytes, 143 pieces in
    // all.
    Run(PatternBytes(1000), "7", SizeUnit::Bytes);
    ASSERT_FALSE(progress_.positions.empty());
    EXPECT_EQ(progress_.positions.front(), 0);
    EXPECT_TRUE(std::is_sorted(progress_.positions.begin(), progress_.positions.end()));
    EXPECT_EQ(progress_.positions.back(), 100);
    // Positions are passed on only when they change.
    EXPECT_EQ(std::adjacent_find(progress_.positions.begin(), progress_.positions.end()),
              progress_.positions.end());
    // The bar is shown once for the whole split, not once per piece.
    EXPECT_EQ(progress_.showCalls, 1);
    EXPECT_FALSE(progress_.visible);
    EXPECT_EQ(Pieces().size(), 143u);
}

TEST_F(SplitBySizeTest, MoreThan65535PiecesAllArrive) {
    if (testing::UnderWine()) GTEST_SKIP() << "65,538 files in one folder take Wine too long";
    // 65537 one-byte pieces plus the empty last piece that a whole multiple gives: 65538 pieces,
    // more than a 16-bit count holds.
    const std::string contents = PatternBytes(65537);
    Run(contents, "1", SizeUnit::Bytes);
    const std::vector<std::string> pieces = Pieces();
    ASSERT_EQ(pieces.size(), 65538u);
    std::string joined;
    for (const std::string& piece : pieces) joined += piece;
    EXPECT_EQ(joined, contents);
}

// Each check's notice, and the kind of refusal the command line words in
// its own way: both from the one check.
TEST_F(SplitBySizeTest, ChecksEndTheRequestWithTheirNotice) {
    struct Case {
        const char* label;
        std::string inputName;  // "" for no input at all
        std::string outputDir;
        std::string sizeText;
        SizeUnit unit;
        SplitRefusal kind;
        std::string notice;
    };
    TempDir in;
    WriteFile(in / "ten.bin", "0123456789");
    WriteFile(in / "empty.bin", "");
    std::filesystem::create_directory(in / "folder");
    const std::string out = out_.Path();
    const std::string tooLarge = "Split size should be less than Input File size.";
    const std::string tooMany = "Number of pieces should not be more than the Input File size.";
    using enum SplitRefusal;
    // Each case is run twice, first with the notice going to the notifier, then with a handler
    // that takes the refusal instead. The "no input" case leaves every field empty; the input
    // check comes first, so the empty folder and size text are never reached.
    const Case cases[] = {
        {"no input", "", "", "", SizeUnit::Kilobytes, InputMissing, "Enter input filename."},
        {"missing input", in / "none.bin", out, "1", SizeUnit::Kilobytes, InputMissing,
         "Enter input filename."},
        {"input is a folder", in / "folder", out, "1", SizeUnit::Kilobytes, InputIsAFolder,
         "Enter input filename."},
        {"missing folder", in / "ten.bin", out_ / "none", "1", SizeUnit::Kilobytes,
         OutputFolderMissing, "Directory does not exists " + out_ / "none"},
        {"empty folder text", in / "ten.bin", "", "1", SizeUnit::Kilobytes, OutputFolderMissing,
         "Directory does not exists "},
        {"folder is a file", in / "ten.bin", in / "empty.bin", "1", SizeUnit::Kilobytes,
         OutputNotAFolder, "Directory does not exists " + in / "empty.bin"},
        {"no size", in / "ten.bin", out, "", SizeUnit::Kilobytes, SizeMissing, "Enter split size."},
        {"trailing blank", in / "ten.bin", out, "12 ", SizeUnit::Bytes, SizeNotDigits,
         "Enter numeric value for split size."},
        {"sign", in / "ten.bin", out, "-1", SizeUnit::Bytes, SizeNotDigits,
         "Enter numeric value for split size."},
        {"zero", in / "ten.bin", out, "0", SizeUnit::Gigabytes, SizeZero,
         "Split size should be greater than zero."},
        {"larger than input", in / "ten.bin", out, "11", SizeUnit::Bytes, SizeAboveInput, tooLarge},
        {"kilobyte of ten bytes", in / "ten.bin", out, "1", SizeUnit::Kilobytes, SizeAboveInput,
         tooLarge},
        // No longer the 32-bit conversion's error.
        {"2^31 bytes", in / "ten.bin", out, "2147483648", SizeUnit::Bytes, SizeAboveInput,
         tooLarge},
        {"the most gigabytes 64 bits hold", in / "ten.bin", out, "8589934591", SizeUnit::Gigabytes,
         SizeAboveInput, tooLarge},
        {"empty input", in / "empty.bin", out, "1", SizeUnit::Bytes, InputEmpty, tooLarge},
        {"pieces: sign", in / "ten.bin", out, "+2", SizeUnit::Pieces, SizeNotDigits,
         "Enter numeric value for split size."},
        {"pieces: zero", in / "ten.bin", out, "0", SizeUnit::Pieces, SizeZero,
         "Split size should be greater than zero."},
        {"pieces: more than bytes", in / "ten.bin", out, "11", SizeUnit::Pieces, PiecesAboveInput,
         tooMany},
        {"pieces: empty input", in / "empty.bin", out, "1", SizeUnit::Pieces, InputEmpty, tooMany},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const SplitBySizeRequest request{c.inputName, c.outputDir, c.sizeText, c.unit};
        RecordingProgress progress;
        RecordingNotifier notifier;
        EXPECT_FALSE(RequestSplitBySize(request, progress, notifier));
        EXPECT_EQ(notifier.messages, std::vector<std::string>{c.notice});
        // A refusal never shows the bar or reports a position.
        EXPECT_EQ(progress.showCalls, 0);
        EXPECT_TRUE(progress.positions.empty());

        std::vector<SplitRefused> refusals;
        // The same notifier is reused, so its single message is still the one from the first run:
        // with a handler, nothing is added.
        EXPECT_FALSE(RequestSplitBySize(request, progress, notifier,
                                        [&](const SplitRefused& r) { refusals.push_back(r); }));
        ASSERT_EQ(refusals.size(), 1u);
        EXPECT_EQ(refusals[0].kind, c.kind);
        EXPECT_EQ(refusals[0].notice, c.notice);
        EXPECT_EQ(notifier.messages.size(), 1u);  // the handler instead of the notice
        // No check writes anything to the output folder.
        EXPECT_TRUE(out_.Entries().empty());
    }
}

// Beyond what 64 bits hold, alone or times its unit: the conversion's error
// names the text, as it did beyond 32 bits.
TEST_F(SplitBySizeTest, SizeBeyond64BitsIsAConversionError) {
    WriteFile(in_ / "ten.bin", "0123456789");
    const struct {
        const char* sizeText;
        SizeUnit unit;
    } cases[] = {
        {"9223372036854775808", SizeUnit::Bytes},  {"99999999999999999999", SizeUnit::Bytes},
        {"8589934592", SizeUnit::Gigabytes},  // 2^63 bytes
        {"9007199254740992", SizeUnit::Kilobytes}, {"9223372036854775808", SizeUnit::Pieces},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sizeText);
        try {
            RequestSplitBySize({in_ / "ten.bin", out_.Path(), c.sizeText, c.unit}, progress_,
                               notifier_);
            ADD_FAILURE() << "no error";
        } catch (const ConversionError& e) {
            EXPECT_EQ(std::string(e.what()),
                      std::string("'") + c.sizeText + "' is not a valid integer value");
        }
    }
    // The conversion error is thrown rather than given as a notice, and nothing is written.
    EXPECT_TRUE(notifier_.messages.empty());
    EXPECT_TRUE(out_.Entries().empty());
}

TEST_F(SplitBySizeTest, PieceSizesOf2GiBAndMoreStay64Bit) {
    // 2 GB of a 10-byte file is refused by the size comparison, not wrapped.
    Run("0123456789", "2", SizeUnit::Gigabytes);
    EXPECT_EQ(notifier_.messages,
              std::vector<std::string>{"Split size should be less than Input File size."});
    // SplitBySize itself takes such sizes: the whole file as one piece.
    RecordingProgress progress;
    // Calling SplitBySize directly skips the request's checks, so a 3 GB piece size is taken, and
    // a 10-byte file gives a single piece with no empty one after it.
    SplitBySize(input_, std::int64_t{3} << 30, out_.Path(), progress);
    EXPECT_EQ(Pieces(), std::vector<std::string>{"0123456789"});
}

TEST_F(SplitBySizeTest, RepeatedSplitsNeverOverwrite) {
    const std::string contents = PatternBytes(3000);
    // 3000 bytes at 1 KB give pieces of 1024, 1024 and 952 bytes, plus a .sha256 manifest, so two
    // runs leave eight files.
    Run(contents, "1", SizeUnit::Kilobytes);
    Run(contents, "1", SizeUnit::Kilobytes);
    const std::vector<std::string> names = out_.Entries();
    ASSERT_EQ(names.size(), 8u);  // three pieces and a manifest each time
    std::set<std::string> stems;
    std::set<std::string> manifests;
    for (const std::string& name : names) {
        if (name.ends_with(".sha256")) {
            manifests.insert(name);
        } else {
            // Dropping the number before the first '-' leaves the part the pieces of one run
            // share; two distinct parts show that the second run chose new names.
            stems.insert(name.substr(name.find('-') + 1));
        }
    }
    EXPECT_EQ(stems.size(), 2u);
    EXPECT_EQ(manifests.size(), 2u);
}

TEST_F(SplitBySizeTest, WildcardInputPassesTheCheckButCannotBeOpened) {
    WriteFile(in_ / "data.bin", PatternBytes(100));
    // No file is named "dat?.bin": the name passes the request's checks as it stands and fails
    // only when it is opened, with the system's reason for a wildcard in a name.
    const std::string pattern = in_ / "dat?.bin";
    try {
        RequestSplitBySize({pattern, out_.Path(), "10", SizeUnit::Bytes}, progress_, notifier_);
        FAIL() << "no error";
    } catch (const FileOpenError& e) {
        EXPECT_EQ(std::string(e.what()),
                  "Cannot open file \"" + pattern + "\". " + ReasonFor(Failure::WildcardName));
    }
    EXPECT_TRUE(notifier_.messages.empty());
    EXPECT_TRUE(out_.Entries().empty());
    // After the open error the bar stays visible and no notice is given.
    EXPECT_TRUE(progress_.visible);  // left showing after an error
}

}  // namespace
}  // namespace tavrin
