// A split's manifest as GNU sha256sum itself reads it.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <optional>
#include <string>

#include "ops/checksums/manifest.h"
#include "ops/files/path_rules.h"
#include "ops/split_by_lines.h"
#include "ops/split_by_size.h"
#include "tests/support/temp_dir.h"

namespace tavrin {
namespace {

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

TEST(PosixManifestTest, Sha256sumChecksEveryPieceAndTheWholeInput) {
    // Split by size into the input's own folder, so that the whole input's
    // line finds it; a backslash in the name makes sha256sum's escaped form.
    for (const std::string name : {"data.bin", "back\\slash.bin"}) {
        SCOPED_TRACE(name);
        TempDir dir;
        WriteFile(dir / name, PatternBytes(5000));
        RecordingProgress progress;
        SplitBySize(dir / name, 2000, dir.Path(), progress);
        const CommandResult result = CheckWithSha256sum(ManifestIn(dir));
        EXPECT_EQ(result.status, 0) << result.out;
        // Three pieces and the input, each "OK".
        std::size_t oks = 0;
        for (std::size_t at = 0; (at = result.out.find(": OK\n", at)) != std::string::npos; ++at) {
            ++oks;
        }
        EXPECT_EQ(oks, 4u) << result.out;
    }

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

}  // namespace
}  // namespace tavrin
