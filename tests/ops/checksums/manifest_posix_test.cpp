// A split's manifest as GNU sha256sum itself reads it.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "ops/checksums/file_hasher.h"
#include "ops/checksums/manifest.h"
#include "ops/files/path_rules.h"
#include "ops/split/split_by_lines.h"
#include "ops/split/split_by_size.h"
#include "tests/ops/checksums/sha256_engines.h"
#include "tests/support/temp_dir.h"

namespace tavrin {
namespace {

using testing::ForEverySha256Engine;
using testing::PatternBytes;
using testing::RecordingProgress;
using testing::TempDir;
using testing::WriteFile;

struct CommandResult {
    int status = -1;
    std::string out;
};

// Runs "sha256sum -c --strict" on the manifest in its own folder.
CommandResult CheckWithSha256sum(const std::string& manifest) {
    const std::string command = "cd '" + DirectoryPart(manifest) + "' && sha256sum -c --strict '" +
                                FileNamePart(manifest) + "' 2>&1";
    CommandResult result;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) return result;
    char buffer[4096];
    std::size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) result.out.append(buffer, n);
    const int status = ::pclose(pipe);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

std::string ManifestIn(const TempDir& dir) {
    for (const std::string& name : dir.Entries()) {
        if (name.ends_with(".sha256")) return dir / name;
    }
    ADD_FAILURE() << "no manifest";
    return {};
}

// A backslash is a delimiter on Windows; here a name may hold one, escaped
// as sha256sum escapes it.
TEST(PosixManifestTest, ReadsAnEscapedName) {
    const std::string digest(64, 'a');
    TempDir dir;
    WriteFile(dir / "m.sha256", "\\" + digest + "  1-a\\\\b-0-ABC\n");
    const std::optional<Manifest> manifest = ReadManifest(dir / "m.sha256");
    ASSERT_TRUE(manifest.has_value());
    EXPECT_EQ(manifest->pieces.front().name, "1-a\\b-0-ABC");
}

// How many lines sha256sum found "OK".
std::size_t OksIn(const std::string& out) {
    std::size_t oks = 0;
    for (std::size_t at = 0; (at = out.find(": OK\n", at)) != std::string::npos; ++at) ++oks;
    return oks;
}

// Text of short lines, and halfway one line longer than the blocks pieces
// are written from.
std::string LinesOfText(std::size_t lines) {
    std::string text;
    for (std::size_t i = 0; i < lines; ++i) {
        text += "line " + std::to_string(i) + std::string(i % 70, 'x') + "\n";
        if (i == lines / 2) text += std::string(1300000, 'y') + "\n";
    }
    return text;
}

TEST(PosixManifestTest, Sha256sumChecksEveryPieceAndTheWholeInput) {
    const std::string text = LinesOfText(60000);
    enum class Split { BySize, ByLines, ByLinesUnderFirst };
    const struct {
        const char* label;
        std::string name;
        std::string contents;
        Split split;
        std::int64_t size;  // of a piece, in bytes or lines
    } cases[] = {
        {"by size", "data.bin", PatternBytes(5000), Split::BySize, 2000},
        // sha256sum writes the name escaped.
        {"by size, a backslash in the name", "back\\slash.bin", PatternBytes(5000), Split::BySize,
         2000},
        // More than the hashers are handed at a time.
        {"by size, many small pieces", "many.bin", PatternBytes(10000000), Split::BySize, 4000},
        // Many pieces to a block, and pieces over several.
        {"by lines, small pieces", "notes.txt", text, Split::ByLines, 25},
        {"by lines, small pieces under the first line", "notes.txt", text, Split::ByLinesUnderFirst,
         25},
        {"by lines, large pieces", "notes.txt", text, Split::ByLines, 25000},
    };
    // The pieces hashed by every engine this processor has.
    ForEverySha256Engine([&](Sha256Engine) {
        for (const auto& c : cases) {
            SCOPED_TRACE(c.label);
            // Into the input's own folder, so that the whole input's line finds it.
            TempDir dir;
            WriteFile(dir / c.name, c.contents);
            RecordingProgress progress;
            if (c.split == Split::BySize) {
                SplitBySize(dir / c.name, c.size, dir.Path(), progress);
            } else {
                SplitByLines(dir / c.name, dir.Path(), static_cast<std::int32_t>(c.size),
                             c.split == Split::ByLinesUnderFirst, progress);
            }
            const CommandResult result = CheckWithSha256sum(ManifestIn(dir));
            EXPECT_EQ(result.status, 0) << result.out;
            // Every piece (all but the input and the manifest), and the input
            // after a split by size.
            const std::size_t pieces = dir.Entries().size() - 2;
            EXPECT_EQ(OksIn(result.out), pieces + (c.split == Split::BySize ? 1 : 0));
        }
    });

    TempDir in, out;
    WriteFile(in / "notes.txt", "a\nb\nc\n");
    RecordingProgress progress;
    SplitByLines(in / "notes.txt", out.Path(), 2, false, progress);
    const std::string manifest = ManifestIn(out);
    CommandResult result = CheckWithSha256sum(manifest);
    EXPECT_EQ(result.status, 0) << result.out;

    // And it finds a damaged piece as we do.
    const std::string stem = FileNamePart(manifest).substr(0, FileNamePart(manifest).size() - 7);
    const std::string piece = out / ("2-" + stem + ".txt");
    WriteFile(piece, "C\r\n");
    result = CheckWithSha256sum(manifest);
    EXPECT_EQ(result.status, 1) << result.out;
    EXPECT_NE(result.out.find(FileNamePart(piece) + ": FAILED"), std::string::npos) << result.out;
}

// sha256sum's digest of each file, in order.
std::vector<std::string> Sha256sumOf(const TempDir& dir, std::size_t count) {
    std::string command = "cd '" + dir.Path() + "' && sha256sum";
    for (std::size_t i = 0; i < count; ++i) command += " f" + std::to_string(i);
    std::vector<std::string> digests;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) return digests;
    char line[4096];
    while (std::fgets(line, sizeof line, pipe) != nullptr) digests.emplace_back(line, 64);
    ::pclose(pipe);
    return digests;
}

TEST(PosixManifestTest, FilesHashedInLanesGetSha256sumsDigestsAtEveryLength) {
    // Around a block, around the last block's room for the length, several
    // blocks, more than a lane reads at a time; every lane in use, and lanes
    // of unequal lengths refilled as they finish.
    const std::size_t lengths[] = {0,    1,     3,     55,    56,     57,     63,    64,   65,
                                   100,  119,   120,   127,   128,    129,    1000,  4095, 4096,
                                   4097, 65535, 65536, 65537, 131073, 262145, 999999};
    TempDir dir;
    std::size_t count = 0;
    for (int round = 0; round < 2; ++round) {
        for (const std::size_t length : lengths) {
            WriteFile(dir / ("f" + std::to_string(count)),
                      PatternBytes(length, static_cast<unsigned>(count + 1)));
            ++count;
        }
    }
    const std::vector<std::string> expected = Sha256sumOf(dir, count);
    ASSERT_EQ(expected.size(), count);
    ForEverySha256Engine([&](Sha256Engine) {
        for (const std::size_t threads : {1u, 2u}) {
            FileHasher hasher(FileHasher::Mode::EachFile, 0, threads);
            for (std::size_t i = 0; i < count; ++i) hasher.Add(dir / ("f" + std::to_string(i)));
            EXPECT_EQ(hasher.Finish(), expected) << threads << " threads";
        }
    });
}

}  // namespace
}  // namespace tavrin
