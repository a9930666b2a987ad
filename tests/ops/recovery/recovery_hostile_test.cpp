// Recovery files from a stranger, made to cost: each is refused, or read and
// used, within bounded memory and time (the work it asks for is measured in
// recovery_hostile_posix_test.cpp).
#include <gtest/gtest.h>

#include <filesystem>

#include "ops/files/file_errors.h"
#include "ops/recovery/recovery_create.h"
#include "ops/recovery/recovery_repair.h"
#include "ops/recovery/recovery_scan.h"
#include "ops/recovery/recovery_set.h"
#include "tests/ops/recovery/hostile_sets.h"
#include "tests/ops/recovery/recovery_fixture.h"
#include "tests/support/temp_dir.h"

namespace tavrin {
namespace {

using testing::Options;
using testing::Pieces;
using testing::ReadFile;
using testing::RecordingProgress;
using testing::TempDir;
using testing::WriteFile;

// Drops every byte and only counts Begin calls, so a test can prove that no rebuilt file was
// started.
class NullSink : public RebuiltFileSink {
  public:
    void Begin(std::size_t) override { ++begun; }
    void Write(const char*, std::size_t) override {}
    void Complete(std::size_t) override {}
    int begun = 0;
};

// There are 16,384 blocks of 4 bytes, all lost because "data" is absent. There are as many
// recovery blocks, so BlocksLacking is 0, and the refusal comes from the count of lost blocks
// alone.
TEST(RecoveryHostileTest, ManyTinyBlocksAllLostAreRefusedBeforeTheSolve) {
    TempDir dir;
    WriteFile(dir / "tiny.par2", testing::TinyBlockSet(16384));
    const RecoverySet set = ReadRecoverySet(dir / "tiny.par2");
    ASSERT_EQ(set.InputBlocks(), 16384u);
    ASSERT_EQ(set.recoveryBlocks.size(), 16384u);
    RecordingProgress progress;
    const RecoveryScan scan = ScanRecoverySet(set, progress);
    EXPECT_EQ(scan.lostBlocks, 16384u);
    EXPECT_EQ(scan.BlocksLacking(), 0u);
    EXPECT_FALSE(scan.CanRebuild());
    EXPECT_NE(scan.refusal.find("16384 lost blocks"), std::string::npos) << scan.refusal;
    NullSink sink;
    try {
        // RebuildFiles must throw the same text as scan.refusal. If it returns instead, the test
        // fails with "no refusal".
        RebuildFiles(set, scan, {0}, sink, progress);
        ADD_FAILURE() << "no refusal";
    } catch (const OperationError& e) {
        EXPECT_EQ(e.what(), scan.refusal);
    }
    // The refusal comes before the sink is touched, so no file was begun.
    EXPECT_EQ(sink.begun, 0);
}

// Solved through the region arithmetic on whole rows (on two threads from
// 256 unknowns): 1,024 lost blocks took 25 s element by element.
TEST(RecoveryHostileTest, AThousandLostBlocksAreSolvedAndRebuilt) {
    TempDir dir;
    // With 64-byte blocks the pieces hold 1,024 and 1,000 blocks, and 1,100 recovery blocks cover
    // the losses below.
    const Pieces pieces(dir, {65536, 64000});
    RecordingProgress progress;
    CreateRecoveryFiles(dir.Path(), pieces.list, "data", Options(64, 1100), progress);
    // Removing piece 1 loses its 1,024 blocks. The damage covers bytes 32,000 to 33,279 of piece
    // 2, which are exactly its blocks 500 to 519, so 20 more are lost. That makes 1,044, within
    // 1,100.
    std::filesystem::remove(testing::FsPath(dir / "1-data.bin"));
    testing::Damage(dir / "2-data.bin", 64 * 500, 64 * 20);
    const RecoverySet set = ReadRecoverySet(dir / "data.par2");
    const RecoveryScan scan = ScanRecoverySet(set, progress);
    ASSERT_EQ(scan.lostBlocks, 1024u + 20u);
    ASSERT_TRUE(scan.CanRebuild()) << scan.refusal;
    std::vector<std::pair<std::size_t, std::string>> outputs;
    for (std::size_t f = 0; f < set.files.size(); ++f) {
        outputs.emplace_back(f, dir / ("rebuilt-" + set.files[f].name));
    }
    RepairFiles(set, scan, outputs, progress);
    EXPECT_TRUE(ReadFile(dir / "rebuilt-1-data.bin") == pieces.contents[0]);
    EXPECT_TRUE(ReadFile(dir / "rebuilt-2-data.bin") == pieces.contents[1]);
}

TEST(RecoveryHostileTest, HeadersEvery64BytesHoldNoSet) {
    for (const packets::Type& type : {packets::kMainType, packets::kRecoverySliceType}) {
        TempDir dir;
        // This is 1 MiB of headers, each claiming to run to the end of the file. With either
        // packet type, ReadRecoverySet finds no set and throws OperationError.
        WriteFile(dir / "x.par2", testing::HeaderEvery64Bytes(std::size_t{1} << 20, type));
        EXPECT_THROW(ReadRecoverySet(dir / "x.par2"), OperationError);
    }
}

}  // namespace
}  // namespace tavrin
