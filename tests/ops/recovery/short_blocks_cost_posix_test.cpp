// What seeking many files' short last blocks costs, as the system counts
// the bytes this process reads (/proc/self/io): the end of a file searched
// is read once, however many short blocks of however many sizes are sought
// there (a crafted set can describe thousands of one-block files).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "ops/recovery/recovery_create.h"
#include "ops/recovery/recovery_scan.h"
#include "ops/recovery/recovery_set.h"
#include "tests/ops/recovery/recovery_fixture.h"
#include "tests/support/temp_dir.h"

namespace tavrin {
namespace {

using testing::FsPath;
using testing::Options;
using testing::Pieces;
using testing::RandomBytes;
using testing::RecordingProgress;
using testing::TempDir;
using testing::WriteFile;

std::int64_t BytesRead() {
    std::ifstream in("/proc/self/io");
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("rchar:", 0) == 0) return std::stoll(line.substr(6));
    }
    return -1;
}

// 200 files of one short block each, of sizes all different, all lost; a
// file of the block size less one searched for them.
TEST(ShortBlocksCostPosixTest, ManyShortBlocksSoughtCostOneReadOfTheFile) {
    if (BytesRead() < 0) GTEST_SKIP() << "no /proc/self/io";
    constexpr std::size_t kBlock = 65536;
    constexpr std::size_t kFiles = 200;
    TempDir dir;
    std::vector<std::size_t> sizes;
    for (std::size_t k = 0; k < kFiles; ++k) {
        sizes.push_back(kBlock - 1 - (k * 7919) % (kBlock - 1));
    }
    const Pieces pieces(dir, sizes);
    RecordingProgress progress;
    CreateRecoveryFiles(dir.Path(), pieces.list, "data", Options(kBlock, 1), progress);
    const RecoverySet set = ReadRecoverySet(dir / "data.par2");
    for (const RecoveryPiece& piece : pieces.list) {
        std::filesystem::remove(FsPath(dir / piece.name));
    }
    const std::string searched = dir / "searched";
    WriteFile(searched, RandomBytes(kBlock - 1, 99));
    ScanOptions options;
    options.extraFiles = {searched};
    const std::int64_t before = BytesRead();
    const RecoveryScan scan = ScanRecoverySet(set, options, progress);
    const std::int64_t read = BytesRead() - before;
    std::cout << "read " << read << " bytes\n";
    EXPECT_EQ(scan.lostBlocks, kFiles);
    EXPECT_LT(read, 2 * static_cast<std::int64_t>(kBlock));
}

}  // namespace
}  // namespace tavrin
