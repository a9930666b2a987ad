// Splits with numbered names ("NAME.001", ...): the names, the CRC-32 file
// as the checksum list reader reads it, and the refusal of a split whose
// names are taken, with nothing written.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "ops/checksums/checksum_list.h"
#include "ops/checksums/manifest.h"
#include "ops/pieces/set_file_name.h"
#include "ops/split/crc_file.h"
#include "ops/split/split_by_size.h"
#include "ops/split/split_refusal.h"
#include "tests/support/temp_dir.h"

namespace tavrin {
namespace {

using testing::PatternBytes;
using testing::ReadFile;
using testing::RecordingNotifier;
using testing::RecordingProgress;
using testing::TempDir;
using testing::WriteFile;
namespace fs = std::filesystem;

// CRC-32 bit by bit, apart from the program's tables and folding.
std::uint32_t BitwiseCrc32(const std::string& bytes) {
    // The reflected CRC-32 with polynomial 0xEDB88320, worked one bit at a time, so the test
    // checks the program's table-driven result against a computation that shares no code with it.
    std::uint32_t crc = 0xFFFFFFFFu;
    for (const unsigned char byte : bytes) {
        crc ^= byte;
        // 0u - (crc & 1u) is all ones when the bit shifted out is 1 and zero otherwise, so the
        // polynomial is XORed in only for a set low bit, with no branch.
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    // The final inversion undoes the all-ones start; without both steps the value would not match
    // the standard CRC-32 that the .crc file carries.
    return crc ^ 0xFFFFFFFFu;
}

// Sorted because directory_iterator gives no order, so the comparisons with expected name lists
// would otherwise depend on the file system.
std::vector<std::string> NamesIn(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// All its bytes in one read, then the end.
class WholeStream : public InputStream {
  public:
    explicit WholeStream(std::string bytes) : bytes_(std::move(bytes)) {}
    // Gives min(size, what is left), so the first call returns everything when the buffer is large
    // enough, and every later call returns 0, which ends the stream; at_ never passes
    // bytes_.size(), so the subtraction cannot wrap. With 100000 bytes and a 65536-byte buffer,
    // the calls would return 65536, then 34464, then 0.
    std::size_t ReadSome(char* buffer, std::size_t size) override {
        const std::size_t n = std::min(size, bytes_.size() - at_);
        std::memcpy(buffer, bytes_.data() + at_, n);
        at_ += n;
        return n;
    }

  private:
    std::string bytes_;
    std::size_t at_ = 0;
};

// The width is three digits, or the number of digits in the count when that is more: a count of
// 1000 gives four digits, so 1 becomes 0001; a count of 123456 gives six, so 7 becomes 000007.
TEST(NumberedSplitNamesTest, ThreeDigitsOrAsManyAsTheCountHas) {
    struct Case {
        std::int64_t number;
        std::int64_t count;
        const char* name;
    };
    const Case cases[] = {
        {1, 3, "data.bin.001"},      {3, 3, "data.bin.003"},     {999, 999, "data.bin.999"},
        {1, 1000, "data.bin.0001"},  {1000, 1000, "data.bin.1000"},
        {7, 123456, "data.bin.000007"},
        // A stream's count is known at its end: the number widens as it grows.
        {999, 999, "data.bin.999"},  {1000, 1000, "data.bin.1000"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(NumberedPieceName("data.bin", c.number, c.count), c.name);
        // What the sets read back as a piece of "data.bin".
        const std::optional<NumberedName> read = ParseNumberedName(c.name);
        ASSERT_TRUE(read.has_value()) << c.name;
        // The key keeps the trailing dot whatever the width, so .001 and .0001 pieces both read
        // back as pieces of "data.bin".
        EXPECT_EQ(read->key, "data.bin.");
    }
    EXPECT_EQ(CrcFileName("data.bin"), "data.bin.crc");
}

TEST(NumberedSplitNamesTest, NamesOfTheSetAreKnownWhateverTheirLetterCase) {
    const char* const ofTheSet[] = {
        "data.bin.001",    "data.bin.0001",          "data.bin.123456789", "data.bin.sha256",
        "data.bin.crc",    "DATA.BIN.CRC",           "data.bin.par2",      "data.bin.vol0+1.par2",
        "data.bin.vol03+04.PAR2", "Data.Bin.002",   "data.bin.md5",       "data.bin.SFV",
        "data.bin.sha1",   "data.bin.sha512",
    };
    // These are accepted: numbers of 3 to 9 digits, recovery volumes, checksum lists, and any
    // letter case. The rejected names below show 2 and 10 digits, suffixes after the number, and
    // near-miss prefixes.
    for (const char* name : ofTheSet) EXPECT_TRUE(IsNumberedSplitFileName(name, "data.bin")) << name;
    const char* const others[] = {
        "data.bin",          "data.bin.01",       "data.bin.1234567890", "data.bin.001.bak",
        "xdata.bin.001",     "data.bin.md5.txt",  "data.bin.part1",      "data.bin-0-ABC.sha256",
        "data.bin.x.par2",   "data.bi.001",       "data.binx.001",       "1-data.bin-0-ABC",
    };
    for (const char* name : others) EXPECT_FALSE(IsNumberedSplitFileName(name, "data.bin")) << name;
}

TEST(CrcFileTest, TheTextIsWhatTheChecksumListReaderReads) {
    // Lines end in CRLF and the CRC is eight upper-case hex digits; the reader gives it back in
    // lower case ("fedcba98") along with the size.
    EXPECT_EQ(CrcFileText("data.bin", 1000000, 0x0A9A3D3Au),
              "filename=data.bin\r\nsize=1000000\r\ncrc32=0A9A3D3A\r\n");
    TempDir dir;
    WriteFile(dir / "data.bin.crc", CrcFileText("data.bin", 42, 0xFEDCBA98u));
    const ChecksumList list = ReadChecksumList(dir / "data.bin.crc", ChecksumListKind::FileManagerCrc);
    ASSERT_TRUE(list.whole.has_value());
    EXPECT_EQ(list.whole->name, "data.bin");
    EXPECT_EQ(list.whole->digest, "fedcba98");
    EXPECT_EQ(list.size, std::optional<std::int64_t>(42));
}

// Each case yields four pieces: 30000-byte pieces of 100000 bytes are 30000, 30000, 30000 and
// 10000, and "4" pieces gives the same count.
TEST(NumberedSplitTest, WritesThePiecesAndTheirFilesUnderTheInputsName) {
    const std::string original = PatternBytes(100000, 5);
    struct Case {
        const char* label;
        std::string sizeText;
        SizeUnit unit;
        bool stream;
        std::vector<std::string> names;  // beside the input's own
    };
    const std::vector<std::string> four = {"data.bin.001", "data.bin.002", "data.bin.003",
                                           "data.bin.004", "data.bin.crc", "data.bin.sha256"};
    const Case cases[] = {
        {"by size", "30000", SizeUnit::Bytes, false, four},
        {"into pieces", "4", SizeUnit::Pieces, false, four},
        {"a stream", "30000", SizeUnit::Bytes, true, four},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        TempDir in, out;
        WriteFile(in / "data.bin", original);
        WholeStream stream(original);
        SplitBySizeRequest request{in / "data.bin", out.Path(), c.sizeText, c.unit};
        request.numbered = true;
        request.writeCrc = true;
        // The path still names the pieces, while the bytes come from the stream. The stream is a
        // local of this iteration, so it outlives the call.
        if (c.stream) request.stream = &stream;
        RecordingProgress progress;
        RecordingNotifier notifier;
        ASSERT_TRUE(RequestSplitBySize(request, progress, notifier));

        EXPECT_EQ(NamesIn(out.Path()), c.names);
        std::string joined;
        // Joining the pieces by number, with count 4, must give back the input exactly.
        for (int k = 1; k <= 4; ++k) joined += ReadFile(out / NumberedPieceName("data.bin", k, 4));
        EXPECT_EQ(joined, original);
        char crc[9];
        // The buffer holds nine chars: eight hex digits and the terminating NUL.
        std::snprintf(crc, sizeof crc, "%08X", BitwiseCrc32(original));
        EXPECT_EQ(ReadFile(out / "data.bin.crc"),
                  "filename=data.bin\r\nsize=100000\r\ncrc32=" + std::string(crc) + "\r\n");
        // The manifest in our format, listing the numbered pieces and the whole.
        const std::string manifest = ReadFile(out / "data.bin.sha256");
        // Position 64 means the first line is the 64-hex-digit digest, two spaces and the first
        // piece. The whole input's line comes last.
        EXPECT_EQ(manifest.find("  data.bin.001\n"), 64u) << manifest;
        EXPECT_NE(manifest.find("  data.bin.004\n"), std::string::npos) << manifest;
        EXPECT_TRUE(manifest.ends_with("  data.bin\n")) << manifest;
    }
}

// Four 25000-byte pieces with 30% recovery are expected to give an index file plus at least one
// volume. Sorted, "data.bin.par2" comes first because 'p' sorts before 'v'.
TEST(NumberedSplitTest, RecoveryFilesAreNamedForTheInput) {
    TempDir in, out;
    WriteFile(in / "data.bin", PatternBytes(100000, 6));
    SplitBySizeRequest request{in / "data.bin", out.Path(), "25000", SizeUnit::Bytes};
    request.numbered = true;
    request.recovery = RecoveryAmount::Percent(30);
    RecordingProgress progress;
    RecordingNotifier notifier;
    ASSERT_TRUE(RequestSplitBySize(request, progress, notifier));
    std::vector<std::string> recovery;
    for (const std::string& name : NamesIn(out.Path())) {
        if (name.ends_with(".par2")) recovery.push_back(name);
    }
    ASSERT_GE(recovery.size(), 2u);
    EXPECT_EQ(recovery.front(), "data.bin.par2");
    for (const std::string& name : recovery) EXPECT_EQ(RecoveryStemOfName(name), "data.bin");
}

// Over 999 pieces the numbers take four digits, and the zero padding makes name order equal number
// order, so joining in sorted order must rebuild the input. With no manifest, the folder holds
// only the 1001 pieces.
TEST(NumberedSplitTest, MoreThan999PiecesGetFourDigitsAndSortInOrder) {
    TempDir in, out;
    const std::string original = PatternBytes(1200, 7);
    WriteFile(in / "data.bin", original);
    SplitBySizeRequest request{in / "data.bin", out.Path(), "1001", SizeUnit::Pieces};
    request.numbered = true;
    request.writeManifest = false;
    RecordingProgress progress;
    RecordingNotifier notifier;
    ASSERT_TRUE(RequestSplitBySize(request, progress, notifier));
    const std::vector<std::string> names = NamesIn(out.Path());
    ASSERT_EQ(names.size(), 1001u);
    EXPECT_EQ(names.front(), "data.bin.0001");
    EXPECT_EQ(names.back(), "data.bin.1001");
    std::string joined;
    for (const std::string& name : names) joined += ReadFile(out / name);
    EXPECT_EQ(joined, original);
}

// 600000 bytes in 150000-byte pieces is four pieces, then recovery data, then the CRC pass, for
// both a file and a stream.
TEST(NumberedSplitTest, TheCrcPassIsAStageAfterThePiecesAndTheRecoveryData) {
    const std::string original = PatternBytes(600000, 10);
    for (const bool stream : {false, true}) {
        SCOPED_TRACE(stream ? "a stream" : "a file");
        TempDir in, out;
        WriteFile(in / "data.bin", original);
        WholeStream input(original);
        SplitBySizeRequest request{in / "data.bin", out.Path(), "150000", SizeUnit::Bytes};
        request.numbered = true;
        request.writeCrc = true;
        request.recovery = RecoveryAmount::Percent(30);
        if (stream) request.stream = &input;
        RecordingProgress progress;
        RecordingNotifier notifier;
        ASSERT_TRUE(RequestSplitBySize(request, progress, notifier));
        // The pieces, then each stage, run their own way from 0 to 100.
        ASSERT_EQ(progress.stages.size(), 2u);
        EXPECT_EQ(progress.stages[0].name, "recovery data");
        EXPECT_EQ(progress.stages[1].name, "CRC-32");
        // The boundaries cut the positions into three runs: the pieces before the first named
        // stage, then recovery data, then CRC-32. Each run must be non-empty, never go back, and
        // end at 100.
        std::vector<std::size_t> starts = {0, progress.stages[0].firstPosition,
                                           progress.stages[1].firstPosition,
                                           progress.positions.size()};
        for (std::size_t part = 0; part + 1 < starts.size(); ++part) {
            const auto first = progress.positions.begin() + static_cast<std::ptrdiff_t>(starts[part]);
            const auto last =
                progress.positions.begin() + static_cast<std::ptrdiff_t>(starts[part + 1]);
            ASSERT_NE(first, last) << part;
            EXPECT_TRUE(std::is_sorted(first, last)) << part;
            EXPECT_EQ(*(last - 1), 100) << part;
        }
        ASSERT_GE(progress.written.size(), 3u);
        // The .crc file is written just before the manifest, which comes last.
        EXPECT_TRUE(progress.written[progress.written.size() - 2].ends_with("data.bin.crc"));
        EXPECT_TRUE(progress.written.back().ends_with("data.bin.sha256"));
    }
}

// 10000 bytes in 3000-byte pieces is four pieces, so "data.bin.1000" is never written. It still
// refuses the split, as do the upper-case and volume names, because each is read as part of the
// set.
TEST(NumberedSplitTest, ATakenNameRefusesTheSplitWithNothingWritten) {
    const char* const taken[] = {
        "data.bin.001",
        "data.bin.1000",  // a piece no split of this size writes, but read with its set
        "data.bin.sha256",
        "data.bin.crc",
        "data.bin.par2",
        "data.bin.vol07+08.par2",
        "DATA.BIN.002",
    };
    for (const bool stream : {false, true}) {
        for (const char* name : taken) {
            SCOPED_TRACE(std::string(name) + (stream ? ", a stream" : ""));
            TempDir in, out;
            const std::string original = PatternBytes(10000, 8);
            WriteFile(in / "data.bin", original);
            WriteFile(out / name, "earlier");
            WholeStream input(original);
            SplitBySizeRequest request{in / "data.bin", out.Path(), "3000", SizeUnit::Bytes};
            request.numbered = true;
            request.writeCrc = true;
            // Recovery data is asked for only when splitting a file, not a stream.
            if (!stream) request.recovery = RecoveryAmount::Percent(10);
            if (stream) request.stream = &input;
            std::optional<SplitRefused> refusal;
            RecordingProgress progress;
            RecordingNotifier notifier;
            // The callback copies the refusal out, so its kind and path can be checked after the
            // call returns false.
            EXPECT_FALSE(RequestSplitBySize(request, progress, notifier,
                                            [&](const SplitRefused& r) { refusal = r; }));
            ASSERT_TRUE(refusal.has_value());
            EXPECT_EQ(refusal->kind, SplitRefusal::NameTaken);
            EXPECT_EQ(fs::path(refusal->path).filename().string(), name);
            // After a refusal the folder holds only the earlier file, and its contents are
            // unchanged.
            EXPECT_EQ(NamesIn(out.Path()), std::vector<std::string>{name});
            EXPECT_EQ(ReadFile(out / name), "earlier");
        }
    }
}

// None of these names is read as part of the set, so none stops the split. "data.bin" itself, in
// the output folder, is left as it was.
TEST(NumberedSplitTest, FilesOfOtherNamesDoNotStandInTheWay) {
    TempDir in, out;
    WriteFile(in / "data.bin", PatternBytes(10000, 9));
    for (const char* name : {"data.bin", "data.bin.md5.txt", "SHA256SUMS", "other.bin.001", "1-data.bin-0-ABC"}) {
        WriteFile(out / name, "earlier");
    }
    SplitBySizeRequest request{in / "data.bin", out.Path(), "3000", SizeUnit::Bytes};
    request.numbered = true;
    RecordingProgress progress;
    RecordingNotifier notifier;
    EXPECT_TRUE(RequestSplitBySize(request, progress, notifier));
    // Four 3000-byte pieces of 10000 bytes, so .004 is the last.
    EXPECT_TRUE(fs::exists(out / "data.bin.004"));
    EXPECT_EQ(ReadFile(out / "data.bin"), "earlier");
}

}  // namespace
}  // namespace tavrin
