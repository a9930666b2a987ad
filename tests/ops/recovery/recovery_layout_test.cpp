// The block size and recovery count chosen for a split's pieces.
#include "ops/recovery/recovery_layout.h"

#include <gtest/gtest.h>

#include "ops/files/file_errors.h"

namespace tavrin {
namespace {

std::vector<std::int64_t> Pieces(std::int64_t total, std::int64_t pieceSize) {
    std::vector<std::int64_t> sizes;
    for (; total > 0; total -= std::min(total, pieceSize))
        sizes.push_back(std::min(total, pieceSize));
    return sizes;
}

TEST(RecoveryLayoutTest, PiecesAreWholeBlocksAndTheRecoveryIsThePercentageRoundedUp) {
    struct Case {
        const char* what;
        std::vector<std::int64_t> pieces;
        int percent;
        std::int64_t blockSize;
        std::uint32_t inputBlocks, recoveryBlocks, blocksPerPiece, piecesRebuildable;
    };
    const Case cases[] = {
        // 1 GiB in 100 MiB pieces: 25 blocks of 4 MiB a piece, 6 in the last.
        {"1 GiB / 100 MiB", Pieces(1073741824, 104857600), 10, 4194304, 256, 26, 25, 1},
        {"1 GiB / 100 MiB, 30 %", Pieces(1073741824, 104857600), 30, 4194304, 256, 77, 25, 3},
        // An even split's empty last piece carries no block.
        {"even, empty last", {1000000, 1000000, 0}, 10, 5000, 400, 40, 200, 0},
        {"one piece", {10000000}, 100, 25000, 400, 400, 400, 1},
        // 100 MB pieces (decimal): 32 blocks of 3,125,000 bytes divide them.
        {"1 GB / 100 MB", Pieces(1000000000, 100000000), 10, 3125000, 320, 32, 32, 1},
    };
    for (const Case& c : cases) {
        const RecoveryLayout layout = ChooseRecoveryLayout(c.pieces, c.percent);
        EXPECT_EQ(layout.blockSize, c.blockSize) << c.what;
        EXPECT_EQ(layout.inputBlocks, c.inputBlocks) << c.what;
        EXPECT_EQ(layout.recoveryBlocks, c.recoveryBlocks) << c.what;
        EXPECT_EQ(layout.blocksPerPiece, c.blocksPerPiece) << c.what;
        EXPECT_EQ(layout.piecesRebuildable, c.piecesRebuildable) << c.what;
        EXPECT_EQ(layout.blockSize % 4, 0) << c.what;
    }
}

// Any N pieces, the largest included, each whole.
TEST(RecoveryLayoutTest, LostPiecesAskForTheBlocksOfTheLargestPieces) {
    struct Case {
        const char* what;
        std::vector<std::int64_t> pieces;
        std::int64_t lost;
        std::uint32_t recoveryBlocks, piecesRebuildable;
    };
    const Case cases[] = {
        // 25 blocks a piece, 6 in the last (24 MiB).
        {"1 GiB / 100 MiB, 1", Pieces(1073741824, 104857600), 1, 25, 1},
        {"1 GiB / 100 MiB, 3", Pieces(1073741824, 104857600), 3, 75, 3},
        {"1 GiB / 100 MiB, all", Pieces(1073741824, 104857600), 11, 256, 11},
        // Where 20 % rebuilds no whole piece: 64 blocks a piece, 50 in the last.
        {"50 MB / 10 MiB, 1", Pieces(50000000, 10485760), 1, 64, 1},
        {"50 MB / 10 MiB, 4", Pieces(50000000, 10485760), 4, 256, 4},
        {"50 MB / 10 MiB, 5", Pieces(50000000, 10485760), 5, 306, 5},
        // An even split's empty last piece costs nothing to rebuild.
        {"even, empty last", {1000000, 1000000, 0}, 3, 400, 3},
    };
    for (const Case& c : cases) {
        const RecoveryLayout layout =
            ChooseRecoveryLayout(c.pieces, RecoveryAmount::LostPieces(c.lost));
        EXPECT_EQ(layout.recoveryBlocks, c.recoveryBlocks) << c.what;
        EXPECT_EQ(layout.piecesRebuildable, c.piecesRebuildable) << c.what;
        // The blocks do not depend on the amount.
        EXPECT_EQ(ChooseRecoveryLayout(c.pieces, 20).blockSize, layout.blockSize) << c.what;
    }
}

// Recovery files no larger than a piece wherever a block size allows it
// (names as long as given); else an index and one volume.
TEST(RecoveryLayoutTest, RecoveryFilesFitInAPieceWhereverTheyCan) {
    struct Case {
        std::int64_t total, pieceSize, longestName;
        bool fits;
    };
    const Case cases[] = {
        {1073741824, 1048576, 255, true},
        {1073741824, 104857601, 255, true},
        // 62 pieces of 32 KiB with their names; names of 255 bytes would not fit.
        {2000000, 32768, 20, true},
        {2000000, 32768, 255, false},
        {50000000, 10000, 30, false},
        {7, 3, 10, false},
        {100, 1, 10, false},  // a block of 4 bytes for each piece of 1
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.total) + " / " + std::to_string(c.pieceSize) + ", names of " +
                     std::to_string(c.longestName));
        const std::vector<std::int64_t> pieces = Pieces(c.total, c.pieceSize);
        const RecoveryLayout layout =
            ChooseRecoveryLayout(pieces, RecoveryAmount::Percent(5), c.longestName);
        EXPECT_EQ(layout.FitsPieces(), c.fits);
        EXPECT_LE(layout.inputBlocks, 32768u);
        EXPECT_GE(layout.recoveryBlocks, 1u);
        EXPECT_EQ(layout.blockSize % 4, 0);
        const auto n = static_cast<std::int64_t>(pieces.size());
        const std::int64_t description =
            DescriptionBytes(pieces.size(), n * c.longestName, layout.inputBlocks);
        if (c.fits) {
            EXPECT_EQ(layout.maxFileSize, c.pieceSize);
            EXPECT_LE(layout.largestFileSize, c.pieceSize);
            EXPECT_GE(layout.blocksPerPiece, 2u);
            EXPECT_EQ(RecoveryFilesRemark(layout), "");
        } else {
            // No block size would have let one fit.
            for (std::int64_t blockSize = 4; blockSize <= c.pieceSize; blockSize += 4) {
                std::uint64_t blocks = 0;
                for (const std::int64_t size : pieces) blocks += (size + blockSize - 1) / blockSize;
                ASSERT_GT(DescriptionBytes(pieces.size(), n * c.longestName, blocks) +
                              RecoveryPacketBytes(blockSize),
                          c.pieceSize)
                    << blockSize;
            }
            EXPECT_EQ(layout.largestFileSize,
                      description + layout.recoveryBlocks * RecoveryPacketBytes(layout.blockSize));
            EXPECT_NE(RecoveryFilesRemark(layout).find("an index and one volume"),
                      std::string::npos);
        }
    }
}

TEST(RecoveryLayoutTest, RefusesWhatCannotBeLaidOut) {
    EXPECT_THROW(ChooseRecoveryLayout({0, 0}, 10), OperationError);
    EXPECT_THROW(ChooseRecoveryLayout({}, 10), OperationError);
    // The format's 32,768 blocks, one a piece at the least.
    EXPECT_NO_THROW(ChooseRecoveryLayout(Pieces(32768, 1), 10));
    EXPECT_THROW(ChooseRecoveryLayout(Pieces(32769, 1), 10), OperationError);
    EXPECT_THROW(ChooseRecoveryLayout({1000000}, 0), OperationError);
    EXPECT_THROW(ChooseRecoveryLayout({1000000}, 101), OperationError);
    EXPECT_THROW(ChooseRecoveryLayout({1000000, 5}, RecoveryAmount::LostPieces(0)), OperationError);
    EXPECT_THROW(ChooseRecoveryLayout({1000000, 5}, RecoveryAmount::LostPieces(3)), OperationError);
}

TEST(RecoveryLayoutTest, WholePiecesRebuildable) {
    EXPECT_EQ(PiecesRebuildable(26, 4194304, 104857600), 1u);
    EXPECT_EQ(PiecesRebuildable(24, 4194304, 104857600), 0u);
    EXPECT_EQ(PiecesRebuildable(50, 4194304, 104857600), 2u);
    EXPECT_EQ(PiecesRebuildable(3, 10, 25), 1u);  // 3 blocks a piece when it ends mid-block
}

}  // namespace
}  // namespace tavrin
