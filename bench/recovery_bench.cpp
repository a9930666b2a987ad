// Drives the recovery engine for bench/recovery.sh until the command line
// has recovery options of its own.
//   tavrin_recovery_bench layout PERCENT PIECE...
//       prints the block size and recovery block count chosen for the pieces
//   tavrin_recovery_bench create BLOCK_SIZE COUNT STEM PIECE...
//       writes STEM.par2 and its volumes beside the pieces (none larger than a piece)
//   tavrin_recovery_bench repair RECOVERY_FILE
//       rebuilds every missing or damaged file of the set in place
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <string>
#include <vector>

#include "ops/base/progress.h"
#include "ops/files/file_errors.h"
#include "ops/files/path_rules.h"
#include "ops/recovery/recovery_create.h"
#include "ops/recovery/recovery_layout.h"
#include "ops/recovery/recovery_repair.h"
#include "ops/recovery/recovery_set.h"

namespace {

// Progress reports are discarded, so the bench prints only its results.
class QuietProgress : public tavrin::ProgressSink {
  public:
    void Show() override {}
    void SetPosition(int) override {}
    void ResetAndHide() override {}
};

// A missing path makes file_size throw a filesystem_error, which main's catch turns into exit code
// 1.
std::vector<std::int64_t> SizesOf(char** paths, int count) {
    std::vector<std::int64_t> sizes;
    for (int i = 0; i < count; ++i) {
        sizes.push_back(static_cast<std::int64_t>(std::filesystem::file_size(paths[i])));
    }
    return sizes;
}

// argv[2] is PERCENT and argv[3] onward are the pieces. atoi gives 0 for a non-number instead of
// failing.
int Layout(int argc, char** argv) {
    const tavrin::RecoveryLayout layout =
        tavrin::ChooseRecoveryLayout(SizesOf(argv + 3, argc - 3), std::atoi(argv[2]));
    std::printf("%lld %u\n", static_cast<long long>(layout.blockSize), layout.recoveryBlocks);
    return 0;
}

int Create(int argc, char** argv) {
    std::vector<tavrin::RecoveryPiece> pieces;
    std::int64_t largest = 0;
    // Only the first piece's folder is used, and each piece is named by its file name alone.
    const std::string folder = tavrin::DirectoryPart(argv[5]);
    for (int i = 5; i < argc; ++i) {
        const auto size = static_cast<std::int64_t>(std::filesystem::file_size(argv[i]));
        pieces.push_back({tavrin::FileNamePart(argv[i]), size});
        largest = std::max(largest, size);
    }
    tavrin::RecoveryCreateOptions options;
    options.blockSize = std::atoll(argv[2]);
    options.recoveryBlocks = static_cast<std::uint32_t>(std::atol(argv[3]));
    // The largest piece's size is the cap on each recovery file's size.
    options.maxFileSize = largest;
    QuietProgress progress;
    for (const std::string& path :
         tavrin::CreateRecoveryFiles(folder, pieces, argv[4], options, progress)) {
        std::printf("%s\n", path.c_str());
    }
    return 0;
}

int Repair(char** argv) {
    const tavrin::RecoverySet set = tavrin::ReadRecoverySet(argv[2]);
    QuietProgress progress;
    const tavrin::RecoveryScan scan = tavrin::ScanRecoverySet(set, progress);
    // Each entry pairs a file's index in set.files with the path it is rebuilt into.
    std::vector<std::pair<std::size_t, std::string>> outputs;
    for (std::size_t f = 0; f < set.files.size(); ++f) {
        // scan.files is indexed like set.files. Every file that is not intact gets an output path
        // beside it, with ".rebuilt" appended.
        if (scan.files[f].condition != tavrin::FileCondition::Intact) {
            outputs.emplace_back(f, set.PathOf(set.files[f]) + ".rebuilt");
        }
    }
    // The renames below run only after RepairFiles returns without throwing.
    tavrin::RepairFiles(set, scan, outputs, progress);
    for (const auto& [f, path] : outputs) {
        // rename puts the rebuilt file in place under the original name, replacing any file
        // already there.
        std::filesystem::rename(path, set.PathOf(set.files[f]));
        std::printf("%s\n", set.PathOf(set.files[f]).c_str());
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        const std::string command = argc > 1 ? argv[1] : "";
        // layout needs at least one piece, create needs three arguments and at least one piece,
        // and repair needs exactly one recovery file.
        if (command == "layout" && argc > 3) return Layout(argc, argv);
        if (command == "create" && argc > 5) return Create(argc, argv);
        if (command == "repair" && argc == 3) return Repair(argv);
        std::fprintf(stderr,
                     "usage: %s layout PERCENT PIECE... | create BLOCK_SIZE COUNT STEM PIECE... | "
                     "repair RECOVERY_FILE\n",
                     argv[0]);
        // Bad usage exits with 2, any exception with 1, and a finished command with 0.
        return 2;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "error: %s\n", e.what());
        return 1;
    }
}
