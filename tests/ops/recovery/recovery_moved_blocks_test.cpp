// Blocks found wherever they are: in a renamed piece, after bytes inserted
// or lost, in another piece or a file named beside the set; only blocks
// found nowhere are rebuilt from recovery blocks.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <random>

#include "ops/checksums/crc32.h"
#include "ops/recovery/recovery_create.h"
#include "ops/recovery/recovery_repair.h"
#include "ops/recovery/recovery_scan.h"
#include "ops/recovery/recovery_set.h"
#include "ops/recovery/rolling_crc32.h"
#include "tests/ops/recovery/recovery_fixture.h"
#include "tests/support/temp_dir.h"

namespace tavrin {
namespace {

using testing::Options;
using testing::Pieces;
using testing::RandomBytes;
using testing::ReadFile;
using testing::RecordingProgress;
using testing::TempDir;
using testing::WriteFile;

// Start gives the register over the first window of bytes, and Roll drops bytes[at] and takes in
// bytes[at + window], moving the window on by one byte. Each position is checked against the CRC
// of that window computed afresh and passed through RegisterOf. Windows of 4, 64 and 1,000 bytes
// are tried over 3,000 random bytes; with 1,000 that is the 2,001 starts from 0 to 2,000.
TEST(RollingCrc32Test, EveryWindowHasTheCrcOfItsBytes) {
    const std::string data = RandomBytes(3000, 5);
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(data.data());
    for (const std::size_t window : {std::size_t{4}, std::size_t{64}, std::size_t{1000}}) {
        const RollingCrc32 rolling(window);
        std::uint32_t reg = rolling.Start(bytes);
        for (std::size_t at = 0;; ++at) {
            ASSERT_EQ(reg, RollingCrc32::RegisterOf(Crc32Of(bytes + at, window)))
                << "window " << window << " at " << at;
            // The check comes before the break and the roll after it, so the window ending on the
            // last byte is still checked and Roll never reads bytes[data.size()].
            if (at + window == data.size()) break;
            reg = rolling.Roll(reg, bytes[at], bytes[at + window]);
        }
    }
}

// Pieces are numbered from 1, so piece k's original contents are pieces.contents[k - 1].
std::string PiecePath(const TempDir& dir, int k) {
    return dir / (std::to_string(k) + "-data.bin");
}

// A path that is already gone makes remove return false rather than throw. The test relies on this
// when it removes a volume once for each recovery block the volume holds.
void Remove(const std::string& path) {
    std::filesystem::remove(testing::FsPath(path));
}

// What happens to the pieces (of 30,000, 30,000, 30,000 and 7,001 bytes in
// blocks of 1,000), the extra files a scan is given, and what it then finds.
struct Move {
    // Label shown through SCOPED_TRACE when a case fails.
    const char* what;
    // Runs after the recovery files are made and read, and builds the new files from the pieces'
    // original contents.
    std::function<void(const TempDir&, const Pieces&)> apply;
    // Names joined to the temporary folder and passed as ScanOptions::extraFiles.
    std::vector<std::string> extraFiles;  // in the folder
    // Expected scan.lostBlocks: the blocks that no file given to the scan holds anywhere.
    std::uint32_t lostBlocks;
    // A piece's condition is judged at its own path, so a piece whose blocks are all found
    // elsewhere is still Missing or Damaged.
    std::vector<FileCondition> conditions;  // by piece number
};

const std::vector<Move>& Moves() {
    using C = FileCondition;
    // Built once and shared by both budgets. The pieces hold 30 + 30 + 30 + 8 = 98 blocks and the
    // set has 31 recovery blocks, so no case's loss of at most 30 blocks goes beyond what can be
    // rebuilt.
    static const std::vector<Move> moves = {
        {"renamed, the new name given",
         [](const TempDir& d, const Pieces&) {
             // Only the name given in extraFiles lets the scan find the renamed piece's 30 blocks.
             // The next case renames it the same way without giving the name, and all 30 are lost.
             std::filesystem::rename(testing::FsPath(PiecePath(d, 2)),
                                     testing::FsPath(d / "piece2.renamed"));
         },
         {"piece2.renamed"},
         0,
         {C::Intact, C::Missing, C::Intact, C::Intact}},
        {"renamed, the new name not given",
         [](const TempDir& d, const Pieces&) {
             std::filesystem::rename(testing::FsPath(PiecePath(d, 2)),
                                     testing::FsPath(d / "piece2.renamed"));
         },
         {},
         30,
         {C::Intact, C::Missing, C::Intact, C::Intact}},
        {"100 bytes inserted at the start of three",
         [](const TempDir& d, const Pieces& p) {
             // Each of the first three pieces gets 100 different random bytes in front. Its blocks
             // are found shifted by 100, so nothing is lost even though three pieces are Damaged.
             for (int k = 1; k <= 3; ++k) {
                 WriteFile(PiecePath(d, k), RandomBytes(100, 50 + k) + p.contents[k - 1]);
             }
         },
         {},
         0,
         {C::Damaged, C::Damaged, C::Damaged, C::Intact}},
        {"bytes inserted in the middle, and at the start of the last",
         [](const TempDir& d, const Pieces& p) {
             // Byte 12,345 lies in block 12 (bytes 12,000 to 12,999), so the 8 inserted bytes
             // spoil only that block; the blocks after it are found 8 bytes later. Piece 4's
             // blocks are all found 3 bytes on, so it is Damaged yet loses nothing.
             WriteFile(PiecePath(d, 1),
                       p.contents[0].substr(0, 12345) + "inserted" + p.contents[0].substr(12345));
             WriteFile(PiecePath(d, 4), "xyz" + p.contents[3]);
         },
         {},
         1,  // the block the bytes went into
         {C::Damaged, C::Intact, C::Intact, C::Damaged}},
        {"cut short at the front",
         [](const TempDir& d, const Pieces& p) {
             // Dropping the first 700 bytes leaves only the last 300 of block 0, so that block is
             // lost; blocks 1 to 29 are found from offset 300 onward.
             WriteFile(PiecePath(d, 3), p.contents[2].substr(700));
         },
         {},
         1,
         {C::Intact, C::Intact, C::Damaged, C::Intact}},
        {"two swapped",
         [](const TempDir& d, const Pieces& p) {
             // Each piece's blocks are found in the other's file, so both pieces are Damaged and
             // no block is lost.
             WriteFile(PiecePath(d, 1), p.contents[1]);
             WriteFile(PiecePath(d, 2), p.contents[0]);
         },
         {},
         0,
         {C::Damaged, C::Damaged, C::Intact, C::Intact}},
        {"the last appended to another, then deleted",
         [](const TempDir& d, const Pieces& p) {
             // Piece 4's 7,001 bytes start at offset 30,000 of piece 3, so its 8 blocks are found
             // there. Piece 3 is Damaged only for being too long.
             WriteFile(PiecePath(d, 3), p.contents[2] + p.contents[3]);
             Remove(PiecePath(d, 4));
         },
         {},
         0,
         {C::Intact, C::Intact, C::Damaged, C::Missing}},
        {"deleted, a copy among other data in a file given",
         [](const TempDir& d, const Pieces& p) {
             // Piece 4 lies after 5,555 random bytes, with 77 more after it. The extra names also
             // include one that does not exist and piece 1's own name, and the scan must take both
             // without error.
             WriteFile(d / "bundle", RandomBytes(5555, 9) + p.contents[3] + RandomBytes(77, 10));
             Remove(PiecePath(d, 4));
         },
         {"bundle", "no such file", "1-data.bin"},
         0,
         {C::Intact, C::Intact, C::Intact, C::Missing}},
    };
    return moves;
}

TEST(RecoveryMovedBlocksTest, OnlyBlocksFoundNowhereAreRebuiltFromRecoveryBlocks) {
    // A small budget: a few blocks at a time, searches in parts of 16 blocks.
    for (const std::size_t budget : {kDefaultRecoveryMemory, std::size_t{8000}})
        for (const Move& move : Moves()) {
            SCOPED_TRACE(std::string(move.what) + ", budget " + std::to_string(budget));
            TempDir dir;
            // Each run starts from fresh pieces of 30, 30, 30 and 8 blocks of 1,000 bytes, the
            // last one 1 byte long.
            const Pieces pieces(dir, {30000, 30000, 30000, 7001});
            RecordingProgress progress;
            // Block size 1,000 and 31 recovery blocks. The set is read back before the move, so it
            // describes the pieces as they were.
            CreateRecoveryFiles(dir.Path(), pieces.list, "data", Options(1000, 31), progress);
            const RecoverySet set = ReadRecoverySet(dir / "data.par2");
            move.apply(dir, pieces);

            ScanOptions options;
            options.memoryBudget = budget;
            for (const std::string& name : move.extraFiles)
                options.extraFiles.push_back(dir / name);
            const RecoveryScan scan = ScanRecoverySet(set, options, progress);
            EXPECT_EQ(scan.lostBlocks, move.lostBlocks);
            // Places list the set's own file paths first, by file index, then one per extra name,
            // even for a name that does not exist or repeats a set file.
            ASSERT_EQ(scan.places.size(), set.files.size() + move.extraFiles.size());
            std::vector<std::pair<std::size_t, std::string>> outputs;
            for (std::size_t f = 0; f < set.files.size(); ++f) {
                // Names begin with their piece number, a single digit for these four pieces.
                const int k = set.files[f].name[0] - '0';
                EXPECT_EQ(scan.places[f], set.PathOf(set.files[f]));
                EXPECT_EQ(scan.files[f].condition, move.conditions[k - 1]) << set.files[f].name;
                // Only pieces that are not Intact at their own path get an output.
                if (scan.files[f].condition != FileCondition::Intact) {
                    outputs.emplace_back(f, dir / ("rebuilt-" + set.files[f].name));
                }
            }
            // With nothing lost, no recovery block is read: the volumes may go.
            if (move.lostBlocks == 0) {
                // The scan has already been taken, so removing the volumes changes only what
                // RepairFiles can read.
                for (const RecoveryBlockPlace& place : set.recoveryBlocks) Remove(place.path);
            }
            // At most 30 of the 98 blocks are lost against 31 recovery blocks, so every case must
            // be rebuildable.
            ASSERT_TRUE(scan.CanRebuild());
            RepairOptions repair;
            repair.memoryBudget = budget;
            // Repair takes blocks from the places the scan recorded. Each rebuilt piece must match
            // the original byte for byte, even when its blocks came from a renamed file, another
            // piece or the bundle.
            RepairFiles(set, scan, outputs, progress, repair);
            for (const auto& [f, path] : outputs) {
                const int k = set.files[f].name[0] - '0';
                EXPECT_TRUE(ReadFile(path) == pieces.contents[k - 1]) << path;
            }
        }
}

// Files' last blocks shorter than the block size, of many sizes and some
// of one size, sought at once: each is found at the end of wherever its
// file went (renamed, or with bytes before it), whatever the sizes of the
// others sought, short or long.
TEST(RecoveryMovedBlocksTest, ShortLastBlocksOfEverySizeAreFoundAtTheEndOfWhereTheyWent) {
    // 1-data.bin to 9-data.bin: one short block each, two pairs of a size
    // (one of them alike byte for byte); then two of whole blocks and a
    // short one.
    const std::vector<std::size_t> sizes = {1, 2, 7, 7, 500, 998, 999, 999, 3, 2999, 2001};
    // Each piece is moved to "moved k", either as is or after k * 37 random bytes seeded with 90 +
    // k. Its own file is then removed, so no block stays at its own path.
    for (const bool prefixed : {false, true}) {
        SCOPED_TRACE(prefixed ? "bytes before each" : "each renamed");
        TempDir dir;
        Pieces pieces(dir, sizes);
        // Piece 8 is overwritten with piece 7's 999 bytes before the recovery data is made, so the
        // set holds two last blocks that are alike byte for byte.
        pieces.contents[7] = pieces.contents[6];
        WriteFile(PiecePath(dir, 8), pieces.contents[7]);
        RecordingProgress progress;
        // With blocks of 1,000, pieces 10 and 11 end in short blocks of 999 bytes and 1 byte. Last
        // blocks of sizes 1, 2, 3, 7, 500, 998 and 999 are therefore all sought together.
        CreateRecoveryFiles(dir.Path(), pieces.list, "data", Options(1000, 4), progress);
        const RecoverySet set = ReadRecoverySet(dir / "data.par2");
        ScanOptions options;
        for (std::size_t k = 1; k <= sizes.size(); ++k) {
            const std::string moved = dir / ("moved " + std::to_string(k));
            const std::string before = prefixed ? RandomBytes(k * 37, 90 + unsigned(k)) : "";
            WriteFile(moved, before + pieces.contents[k - 1]);
            Remove(PiecePath(dir, static_cast<int>(k)));
            options.extraFiles.push_back(moved);
        }
        const RecoveryScan scan = ScanRecoverySet(set, options, progress);
        EXPECT_EQ(scan.lostBlocks, 0u);
        ASSERT_TRUE(scan.CanRebuild());
        for (std::size_t f = 0; f < set.files.size(); ++f) {
            const FileScan& file = scan.files[f];
            // Every block is counted as moved, since none lies at its own file's path.
            EXPECT_EQ(file.movedBlocks, file.blocks.size()) << set.files[f].name;
            // Pieces 7 and 8 are alike, so either one's last block may come from either moved
            // file. The test checks only that it came from some moved file.
            const std::string& last = scan.places[file.blocks.back().place];
            EXPECT_TRUE(last.find("moved ") != std::string::npos) << set.files[f].name;
        }
        std::vector<std::pair<std::size_t, std::string>> outputs;
        for (std::size_t f = 0; f < set.files.size(); ++f) {
            outputs.emplace_back(f, dir / ("rebuilt-" + set.files[f].name));
        }
        // Every piece gets an output, since each was removed from its own path.
        RepairFiles(set, scan, outputs, progress, RepairOptions{});
        for (const auto& [f, path] : outputs) {
            const std::string& name = set.files[f].name;
            // Piece numbers run up to 11, so the number is read up to the '-' rather than from the
            // first character.
            const std::size_t k = std::stoul(name.substr(0, name.find('-')));
            EXPECT_TRUE(ReadFile(path) == pieces.contents[k - 1]) << path;
        }
    }
}

// Piece 1 stays in place with 5 bytes before it, and piece 2 exists only as "copy". Block b is
// found at b * 1,000 + 5 in piece 1 and at b * 1,000 in the copy, so piece 2's last block, of 1
// byte, is at 7,000.
TEST(RecoveryMovedBlocksTest, TheScanSaysWhereEachBlockWasFound) {
    TempDir dir;
    const Pieces pieces(dir, {30000, 7001});
    RecordingProgress progress;
    CreateRecoveryFiles(dir.Path(), pieces.list, "data", Options(1000, 5), progress);
    const RecoverySet set = ReadRecoverySet(dir / "data.par2");
    WriteFile(PiecePath(dir, 1), "12345" + pieces.contents[0]);
    WriteFile(dir / "copy", pieces.contents[1]);
    Remove(PiecePath(dir, 2));
    ScanOptions options;
    options.extraFiles = {dir / "copy"};
    const RecoveryScan scan = ScanRecoverySet(set, options, progress);
    for (std::size_t f = 0; f < set.files.size(); ++f) {
        const bool first = set.files[f].name == "1-data.bin";
        const FileScan& file = scan.files[f];
        ASSERT_EQ(file.blocks.size(), first ? 30u : 8u);
        // movedBlocks counts all 30 of piece 1's blocks, which are found in its own file but 5
        // bytes late, as well as piece 2's 8 blocks in the copy.
        EXPECT_EQ(file.movedBlocks, first ? 30u : 8u);
        for (std::size_t b = 0; b < file.blocks.size(); ++b) {
            EXPECT_EQ(scan.places[file.blocks[b].place], first ? dir / "1-data.bin" : dir / "copy");
            EXPECT_EQ(file.blocks[b].offset, static_cast<std::int64_t>(b * 1000 + (first ? 5 : 0)));
        }
    }
}

}  // namespace
}  // namespace tavrin
