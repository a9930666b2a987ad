// Our recovery files read back, checked and used by our own code: rebuilt
// pieces, refusals, damaged recovery files.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "ops/files/file_errors.h"
#include "ops/recovery/packets.h"
#include "ops/recovery/recovery_create.h"
#include "ops/recovery/recovery_repair.h"
#include "ops/recovery/recovery_set.h"
#include "tests/ops/recovery/recovery_fixture.h"
#include "tests/support/temp_dir.h"

namespace tavrin {
namespace {

using testing::Damage;
using testing::Options;
using testing::Pieces;
using testing::ReadFile;
using testing::RecordingProgress;
using testing::TempDir;
using testing::WriteFile;

// Used to check that a refused repair created no output.
bool Exists(const std::string& path) {
    return std::filesystem::exists(testing::FsPath(path));
}

// The fourth piece is empty, so the set describes three files holding 30 + 30 + 8 = 68 blocks.
// They are protected by 12 recovery blocks of 1,000 bytes, in files of at most 30,000 bytes.
TEST(RecoveryRoundTripTest, TheFilesDescribeTheNonEmptyPiecesAndHoldEveryRecoveryBlock) {
    TempDir dir;
    const Pieces pieces(dir, {30000, 30000, 7001, 0});
    RecordingProgress progress;
    const std::vector<std::string> written =
        CreateRecoveryFiles(dir.Path(), pieces.list, "data", Options(1000, 12, 30000), progress);

    // 1, 2, 4 blocks, then as many as fit in 30,000 bytes beside the description.
    const std::vector<std::string> names = {"data.par2", "data.vol00+1.par2", "data.vol01+2.par2",
                                            "data.vol03+4.par2", "data.vol07+5.par2"};
    // 1 + 2 + 4 + 5 = 12 recovery blocks. With 12 in all and at most 5 in one volume, the first
    // number in a name takes two digits and the count one.
    ASSERT_EQ(written.size(), names.size());
    for (std::size_t i = 0; i < names.size(); ++i) {
        EXPECT_EQ(written[i], dir / names[i]);
        EXPECT_LE(std::filesystem::file_size(testing::FsPath(written[i])), 30000u) << names[i];
    }
    // The progress sink is told of each file written, in the same order as the returned list.
    EXPECT_EQ(progress.written, written);
    EXPECT_EQ(progress.positions.back(), 100);

    // Read from any one of them: the whole set.
    const RecoverySet set = ReadRecoverySet(dir / "data.vol03+4.par2");
    EXPECT_EQ(set.blockSize, 1000);
    EXPECT_EQ(set.recoveryFiles.size(), names.size());
    EXPECT_EQ(set.skippedPackets, 0u);
    ASSERT_EQ(set.files.size(), 3u);
    std::vector<std::string> described;
    for (const ProtectedFile& file : set.files) {
        described.push_back(file.name + " " + std::to_string(file.size) + " " +
                            std::to_string(file.blocks.size()));
    }
    // Sorted so the check does not depend on the order of set.files.
    std::sort(described.begin(), described.end());
    EXPECT_EQ(described, (std::vector<std::string>{"1-data.bin 30000 30", "2-data.bin 30000 30",
                                                   "3-data.bin 7001 8"}));
    ASSERT_EQ(set.recoveryBlocks.size(), 12u);
    // Recovery blocks come back ordered by exponent, 0 to 11.
    for (std::uint32_t e = 0; e < 12; ++e) EXPECT_EQ(set.recoveryBlocks[e].exponent, e);
    EXPECT_EQ(set.creator, "Created by Tavrin File Splitter & Joiner");

    const RecoveryScan scan = ScanRecoverySet(set, progress);
    EXPECT_TRUE(scan.AllIntact());
    EXPECT_EQ(scan.lostBlocks, 0u);
}

// What happens to the pieces before the repair.
struct Harm {
    const char* what;
    // Runs on fresh pieces after their recovery files are made.
    std::function<void(const TempDir&)> apply;
    std::vector<FileCondition> expected;  // per piece, by name
};

TEST(RecoveryRoundTripTest, RebuildsMissingAndDamagedPiecesByteForByte) {
    const auto piece = [](const TempDir& dir, int k) {
        return dir / (std::to_string(k) + "-data.bin");
    };
    // Cutting piece 3 to 5,000 bytes keeps blocks 0 to 4 and loses blocks 5 to 7. Adding three
    // bytes makes the size wrong, so the piece counts as Damaged.
    const Harm harms[] = {
        {"deleted",
         [&](const TempDir& d) { std::filesystem::remove(testing::FsPath(piece(d, 2))); },
         {FileCondition::Intact, FileCondition::Missing, FileCondition::Intact}},
        {"damaged in the middle",
         [&](const TempDir& d) { Damage(piece(d, 1), 15000, 10); },
         {FileCondition::Damaged, FileCondition::Intact, FileCondition::Intact}},
        {"cut short",
         [&](const TempDir& d) { WriteFile(piece(d, 3), ReadFile(piece(d, 3)).substr(0, 5000)); },
         {FileCondition::Intact, FileCondition::Intact, FileCondition::Damaged}},
        {"too long",
         [&](const TempDir& d) { WriteFile(piece(d, 3), ReadFile(piece(d, 3)) + "xyz"); },
         {FileCondition::Intact, FileCondition::Intact, FileCondition::Damaged}},
        {"one deleted, another damaged",
         [&](const TempDir& d) {
             std::filesystem::remove(testing::FsPath(piece(d, 3)));
             // Bytes 0 and 29,999 lie in piece 2's first and last blocks. With piece 3's 8 blocks,
             // 10 of the 32 recovery blocks are needed.
             Damage(piece(d, 2), 0, 1);
             Damage(piece(d, 2), 29999, 1);
         },
         {FileCondition::Intact, FileCondition::Damaged, FileCondition::Missing}},
    };
    // One pass, and several passes over a small memory budget.
    for (const std::size_t budget : {kDefaultRecoveryMemory, std::size_t{10000}}) {
        for (const Harm& harm : harms) {
            SCOPED_TRACE(std::string(harm.what) + ", budget " + std::to_string(budget));
            TempDir dir;
            const Pieces pieces(dir, {30000, 30000, 7001});
            RecordingProgress progress;
            // The small budget applies to creation too, not only to repair.
            RecoveryCreateOptions options = Options(1000, 32);
            options.memoryBudget = budget;
            CreateRecoveryFiles(dir.Path(), pieces.list, "data", options, progress);
            harm.apply(dir);

            const RecoverySet set = ReadRecoverySet(dir / "data.par2");
            const RecoveryScan scan = ScanRecoverySet(set, progress);
            ASSERT_TRUE(scan.CanRebuild());
            std::vector<std::pair<std::size_t, std::string>> outputs;
            for (std::size_t f = 0; f < set.files.size(); ++f) {
                // Piece numbers here are single digits, read from the name's first character.
                const int k = set.files[f].name[0] - '0';
                EXPECT_EQ(scan.files[f].condition, harm.expected[k - 1]) << set.files[f].name;
                if (scan.files[f].condition != FileCondition::Intact) {
                    outputs.emplace_back(f, dir / ("rebuilt-" + set.files[f].name));
                }
            }
            RepairOptions repair;
            repair.memoryBudget = budget;
            RepairFiles(set, scan, outputs, progress, repair);
            for (const auto& [f, path] : outputs) {
                const int k = set.files[f].name[0] - '0';
                EXPECT_TRUE(ReadFile(path) == pieces.contents[k - 1]) << path;
            }
        }
    }
}

// Collects what RebuildFiles hands on.
class CollectingSink : public RebuiltFileSink {
  public:
    void Begin(std::size_t file) override { events.push_back("begin " + std::to_string(file)); }
    void Write(const char* data, std::size_t size) override { bytes.append(data, size); }
    void Complete(std::size_t file) override {
        events.push_back("complete " + std::to_string(file));
    }
    std::vector<std::string> events;
    std::string bytes;
};

// Piece 1 is gone and piece 2 is damaged over blocks 20 to 22. The 40 recovery blocks cover the 33
// lost.
TEST(RecoveryRoundTripTest, RebuildsOnlyTheFileAskedForIntoACallbackInOrder) {
    TempDir dir;
    const Pieces pieces(dir, {30000, 30000, 7001});
    RecordingProgress progress;
    CreateRecoveryFiles(dir.Path(), pieces.list, "data", Options(1000, 40), progress);
    std::filesystem::remove(testing::FsPath(dir / "1-data.bin"));
    Damage(dir / "2-data.bin", 20000, 3000);
    const RecoverySet set = ReadRecoverySet(dir / "data.par2");
    const RecoveryScan scan = ScanRecoverySet(set, progress);
    EXPECT_EQ(scan.lostBlocks, 33u);  // 30 and blocks 20 to 22
    // set.files need not follow piece order, so piece 2's index is found by its name.
    std::size_t second = 0;
    while (set.files[second].name != "2-data.bin") ++second;

    CollectingSink sink;
    // Only piece 2 is asked for. The sink must see one Begin and one Complete for it and, between
    // them, all 30,000 bytes in order, the intact blocks as well as the rebuilt ones.
    RebuildFiles(set, scan, {second}, sink, progress);
    EXPECT_EQ(sink.events, (std::vector<std::string>{"begin " + std::to_string(second),
                                                     "complete " + std::to_string(second)}));
    EXPECT_TRUE(sink.bytes == pieces.contents[1]);
}

TEST(RecoveryRoundTripTest, MoreLostThanRecoverableIsRefusedAndNothingIsWritten) {
    TempDir dir;
    const Pieces pieces(dir, {30000, 30000, 7001});
    RecordingProgress progress;
    // 31 recovery blocks face 30 lost from piece 1 and one block each from pieces 2 and 3: 32
    // lost, 1 too few.
    CreateRecoveryFiles(dir.Path(), pieces.list, "data", Options(1000, 31), progress);
    std::filesystem::remove(testing::FsPath(dir / "1-data.bin"));
    Damage(dir / "2-data.bin", 100, 1);
    Damage(dir / "3-data.bin", 100, 1);
    const RecoverySet set = ReadRecoverySet(dir / "data.par2");
    const RecoveryScan scan = ScanRecoverySet(set, progress);
    EXPECT_FALSE(scan.CanRebuild());
    EXPECT_EQ(scan.lostBlocks, 32u);
    EXPECT_EQ(scan.BlocksLacking(), 1u);
    std::vector<std::pair<std::size_t, std::string>> outputs;
    for (std::size_t f = 0; f < set.files.size(); ++f)
        outputs.emplace_back(f, dir / ("out" + std::to_string(f)));
    // RepairFiles must throw OperationError naming the shortfall, and must do so before it creates
    // any output.
    try {
        RepairFiles(set, scan, outputs, progress);
        ADD_FAILURE() << "no error";
    } catch (const OperationError& e) {
        EXPECT_NE(std::string(e.what()).find("1 too few"), std::string::npos) << e.what();
    }
    for (const auto& [f, path] : outputs) EXPECT_FALSE(Exists(path)) << path;
}

// The 31 recovery blocks go into volumes of 1, 2, 4, 8 and 16, so the volume of 16 is named
// vol15+16 and its first block has exponent 15.
TEST(RecoveryRoundTripTest, DamagedPacketsAreSkippedAndTheRestIsUsed) {
    TempDir dir;
    const Pieces pieces(dir, {30000, 30000, 7001});
    RecordingProgress progress;
    CreateRecoveryFiles(dir.Path(), pieces.list, "data", Options(1000, 31), progress);
    // The index's first packets, and the first recovery block in the volume
    // of 16, damaged; junk before the first packet of another volume.
    Damage(dir / "data.par2", 70, 1);
    // Losing that block leaves 30 recovery blocks, exactly enough for the 30 blocks of piece 1
    // deleted below.
    Damage(dir / "data.vol15+16.par2", 500, 1);
    // Despite the junk in front, the volume's block of exponent 0 must still be read, as the count
    // of 30 shows.
    WriteFile(dir / "data.vol00+01.par2", "junk" + ReadFile(dir / "data.vol00+01.par2"));
    std::filesystem::remove(testing::FsPath(dir / "1-data.bin"));

    const RecoverySet set = ReadRecoverySet(dir / "data.par2");
    EXPECT_EQ(set.files.size(), 3u);
    EXPECT_EQ(set.recoveryBlocks.size(), 30u);
    // Both the index's damaged packet and the damaged recovery block count as skipped.
    EXPECT_GE(set.skippedPackets, 2u);
    for (const RecoveryBlockPlace& place : set.recoveryBlocks) EXPECT_NE(place.exponent, 15u);
    const RecoveryScan scan = ScanRecoverySet(set, progress);
    ASSERT_TRUE(scan.CanRebuild());
    std::size_t first = 0;
    while (set.files[first].name != "1-data.bin") ++first;
    RepairFiles(set, scan, {{first, dir / "rebuilt"}}, progress);
    EXPECT_TRUE(ReadFile(dir / "rebuilt") == pieces.contents[0]);
}

// A recovery file describing one file of the name given, in blocks of the
// size given.
void WriteSetNaming(const std::string& path, const std::string& name, std::uint64_t blockSize = 4) {
    // Builds an index by hand for a 4-byte file holding "abcd". It holds a main packet with the
    // block size and the one file id, the file's description, one slice checksum and a creator
    // packet, all under a set id that is the MD5 of the main body.
    packets::FileDescription file;
    file.name = name;
    file.size = 4;
    file.md5First16k = Md5Of("abcd", 4);
    file.md5 = file.md5First16k;
    // The file id depends on the name, so each name tried gives a different id.
    file.id = packets::FileIdOf(file.md5First16k, file.size, name);
    const std::string main = packets::MainBody(blockSize, {file.id});
    const Md5Digest set = Md5Of(main.data(), main.size());
    const packets::SliceChecksum slice{Md5Of("abcd", 4), 0};
    WriteFile(path, packets::Packet(set, packets::kMainType, main) +
                        packets::Packet(set, packets::kFileDescriptionType,
                                        packets::FileDescriptionBody(file)) +
                        packets::Packet(set, packets::kSliceChecksumsType,
                                        packets::SliceChecksumsBody(file.id, {slice})) +
                        packets::Packet(set, packets::kCreatorType, packets::CreatorBody("test")));
}

// Names with '/' that stay under the folder are kept as written, and PathOf joins them to the
// folder. Each bad name must make ReadRecoverySet throw: parent steps, absolute or drive paths,
// backslashes, "." or empty segments, a trailing slash, or an inner NUL.
TEST(RecoveryRoundTripTest, ANameThatLeavesTheFolderIsRefused) {
    TempDir dir;
    // Names below the folder are places the set may name.
    for (const std::string name : {"abcd.txt", "sub/abcd.txt", "a/b/c.txt"}) {
        WriteSetNaming(dir / "good.par2", name);
        const RecoverySet set = ReadRecoverySet(dir / "good.par2");
        EXPECT_EQ(set.files.at(0).name, name);
        EXPECT_EQ(set.PathOf(set.files.at(0)), dir / name);
    }
    const std::vector<std::string> names = {"../x",   "/etc/x", "sub/../x", "sub/./x",
                                            "sub//x", "sub/",   "./x",      "a\\x",
                                            "C:x",    "..",     "sub/..",   std::string("x\0y", 3)};
    for (const std::string& name : names) {
        WriteSetNaming(dir / "bad.par2", name);
        try {
            ReadRecoverySet(dir / "bad.par2");
            ADD_FAILURE() << name << ": accepted";
        } catch (const OperationError& e) {
            EXPECT_NE(std::string(e.what()).find("outside their folder"), std::string::npos)
                << e.what();
        }
    }
}

// A block size is a number in someone else's file: one far beyond what a
// rebuild may hold in memory is refused as it is read, never allocated.
TEST(RecoveryRoundTripTest, BlocksTooLargeToHoldAreRefused) {
    TempDir dir;
    // 1 << 40 is 1,099,511,627,776 bytes for a single block.
    WriteSetNaming(dir / "huge.par2", "abcd.txt", std::uint64_t{1} << 40);
    try {
        ReadRecoverySet(dir / "huge.par2");
        ADD_FAILURE() << "accepted";
    } catch (const OperationError& e) {
        EXPECT_NE(std::string(e.what()).find("too large to rebuild with"), std::string::npos)
            << e.what();
    }
}

// Asks to stop after the given number of questions.
class StoppingProgress : public RecordingProgress {
  public:
    explicit StoppingProgress(int after) : left_(after) {}
    // left_ is decremented after the test. With after = 3, the first three questions get false
    // (left_ at 3, 2, 1), and the fourth and every later one get true as left_ keeps falling below
    // zero.
    bool StopRequested() override { return left_-- <= 0; }

  private:
    int left_;
};

TEST(RecoveryRoundTripTest, AStopOrATakenNameLeavesNoRecoveryFile) {
    TempDir dir;
    const Pieces pieces(dir, {300000, 300000});
    // The folder's entries before any recovery file is made, to compare with the entries
    // afterward.
    const std::vector<std::string> before = dir.Entries();
    StoppingProgress stopping(3);
    RecoveryCreateOptions options = Options(1000, 60);
    options.memoryBudget = 20000;  // several passes, several volumes written before the stop
    // The stop must surface as OperationStopped and leave the folder as it was, so any volumes
    // written before the stop are removed.
    EXPECT_THROW(CreateRecoveryFiles(dir.Path(), pieces.list, "data", options, stopping),
                 OperationStopped);
    EXPECT_EQ(dir.Entries(), before);

    // One of the names this run would write is already taken by another file.
    WriteFile(dir / "data.vol03+04.par2", "mine");
    RecordingProgress progress;
    // Creation fails with FileCreateError. The taken file keeps its contents and the folder gains
    // only that file, so no volume written before the failure is left behind.
    EXPECT_THROW(CreateRecoveryFiles(dir.Path(), pieces.list, "data", Options(1000, 60), progress),
                 FileCreateError);
    EXPECT_EQ(ReadFile(dir / "data.vol03+04.par2"), "mine");
    EXPECT_EQ(dir.Entries().size(), before.size() + 1);
}

}  // namespace
}  // namespace tavrin
