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

TEST(RecoveryLayoutTest, EveryRecoveryFileFitsInAPieceAndTheBlocksInTheFormat) {
    // Many small pieces: more blocks a piece until the description and a
    // block fit in one piece.
    for (const auto& [total, pieceSize] :
         {std::pair<std::int64_t, std::int64_t>{1073741824, 1048576},
          {50000000, 10000},
          {1073741824, 104857601},
          {7, 3}}) {
        SCOPED_TRACE(std::to_string(total) + " / " + std::to_string(pieceSize));
        const std::vector<std::int64_t> pieces = Pieces(total, pieceSize);
        try {
            const RecoveryLayout layout = ChooseRecoveryLayout(pieces, 10);
            EXPECT_LE(layout.inputBlocks, 32768u);
            EXPECT_GE(layout.blocksPerPiece, 2u);
            const std::int64_t fileBytes =
                DescriptionBytes(pieces.size(), 255 * static_cast<std::int64_t>(pieces.size()),
                                 layout.inputBlocks) +
                RecoveryPacketBytes(layout.blockSize);
            EXPECT_LE(fileBytes, pieceSize);
        } catch (const OperationError& e) {
            // Only what cannot fit is refused.
            EXPECT_TRUE(pieceSize < 100000) << e.what();
        }
    }
}

TEST(RecoveryLayoutTest, RefusesWhatCannotFit) {
    EXPECT_THROW(ChooseRecoveryLayout({0, 0}, 10), OperationError);
    EXPECT_THROW(ChooseRecoveryLayout({}, 10), OperationError);
    EXPECT_THROW(ChooseRecoveryLayout(Pieces(20000 * 1000000LL, 1000000), 10), OperationError);
    EXPECT_THROW(ChooseRecoveryLayout({100, 100}, 10), OperationError);
    EXPECT_THROW(ChooseRecoveryLayout({1000}, 10), OperationError);
    EXPECT_THROW(ChooseRecoveryLayout({1000000}, 0), OperationError);
    EXPECT_THROW(ChooseRecoveryLayout({1000000}, 101), OperationError);
}

TEST(RecoveryLayoutTest, WholePiecesRebuildable) {
    EXPECT_EQ(PiecesRebuildable(26, 4194304, 104857600), 1u);
    EXPECT_EQ(PiecesRebuildable(24, 4194304, 104857600), 0u);
    EXPECT_EQ(PiecesRebuildable(50, 4194304, 104857600), 2u);
    EXPECT_EQ(PiecesRebuildable(3, 10, 25), 1u);  // 3 blocks a piece when it ends mid-block
}

}  // namespace
}  // namespace tavrin
