// The work and memory that hostile recovery files cost, as the system counts
// them for this process: the bytes it read (/proc/self/io) and its peak
// memory (/proc/self/status, reset through /proc/self/clear_refs).
#include <gtest/gtest.h>

#include <algorithm>
#include <unistd.h>

#include <fstream>
#include <sstream>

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
using testing::RecordingProgress;
using testing::TempDir;
using testing::WriteFile;

// The number after "key:" in the /proc file.
std::int64_t ProcField(const char* file, const std::string& key) {
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind(key + ":", 0) == 0) return std::stoll(line.substr(key.size() + 1));
    }
    return -1;
}

std::int64_t BytesRead() {
    return ProcField("/proc/self/io", "rchar");
}

// The peak resident memory since the last reset, in KiB.
std::int64_t PeakKib() {
    return ProcField("/proc/self/status", "VmHWM");
}

bool ResetPeak() {
    std::ofstream out("/proc/self/clear_refs");
    out << "5";
    return static_cast<bool>(out.flush());
}

constexpr std::int64_t kMib = 1 << 20;

// Reading grew with the square of the size: 37 s for this one file.
TEST(RecoveryHostilePosixTest, HeadersEvery64BytesAreReadInTimeProportionalToTheSize) {
    for (const packets::Type& type : {packets::kMainType, packets::kRecoverySliceType}) {
        TempDir dir;
        WriteFile(dir / "x.par2", testing::HeaderEvery64Bytes(kMib, type));
        const std::int64_t before = BytesRead();
        EXPECT_THROW(ReadRecoverySet(dir / "x.par2"), OperationError);
        EXPECT_LT(BytesRead() - before, 8 * kMib);
    }
}

// One file of junk packets under 30 names took 547 MB.
TEST(RecoveryHostilePosixTest, AFileUnderManyNamesIsReadOnceAndHeldWithinBounds) {
    TempDir dir;
    const Pieces pieces(dir, {30000, 30000});
    RecordingProgress progress;
    CreateRecoveryFiles(dir.Path(), pieces.list, "data", Options(1000, 6), progress);
    WriteFile(dir / "data.l0.par2", testing::JunkPackets(16 * kMib));
    for (int n = 1; n < 30; ++n) {
        const std::string link = dir / ("data.l" + std::to_string(n) + ".par2");
        ASSERT_EQ(::link((dir / "data.l0.par2").c_str(), link.c_str()), 0);
    }
    // Named for another stem ("data.l0"), they are not the set's files.
    EXPECT_EQ(ReadRecoverySet(dir / "data.par2").recoveryFiles.size(), 4u);
    // Given by name, all of them, each is read once.
    std::vector<std::string> files;
    for (const std::string& name : dir.Entries()) {
        if (name.ends_with(".par2")) files.push_back(dir / name);
    }
    std::sort(files.begin(), files.end(), [](const std::string& a, const std::string& b) {
        return a.ends_with("data.par2") && !b.ends_with("data.par2");
    });
    ASSERT_TRUE(ResetPeak());
    const std::int64_t peakBefore = PeakKib();
    const std::int64_t before = BytesRead();
    const RecoverySet set = ReadRecoverySet(files);
    EXPECT_EQ(set.files.size(), 2u);
    EXPECT_EQ(set.recoveryBlocks.size(), 6u);
    EXPECT_EQ(set.recoveryFiles.size(), 30u + 4u);
    EXPECT_LT(BytesRead() - before, 20 * kMib);
    EXPECT_LT(PeakKib() - peakBefore, 64 * 1024);
}

// Inverting 16,384 x 16,384 took past 1 GB before anything was refused.
TEST(RecoveryHostilePosixTest, ManyTinyBlocksAllLostAreRefusedWithinTheMemory) {
    TempDir dir;
    WriteFile(dir / "tiny.par2", testing::TinyBlockSet(16384));
    ASSERT_TRUE(ResetPeak());
    const std::int64_t peakBefore = PeakKib();
    const RecoverySet set = ReadRecoverySet(dir / "tiny.par2");
    RecordingProgress progress;
    const RecoveryScan scan = ScanRecoverySet(set, progress);
    std::vector<std::pair<std::size_t, std::string>> outputs{{0, dir / "data"}};
    EXPECT_THROW(RepairFiles(set, scan, outputs, progress), OperationError);
    EXPECT_LT(PeakKib() - peakBefore, 64 * 1024);
}

}  // namespace
}  // namespace tavrin
