#include "ops/repair/repair_pieces.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ops/checksums/manifest.h"
#include "ops/checksums/manifest_check.h"
#include "ops/checksums/piece_verifier.h"
#include "ops/checksums/sha256.h"
#include "ops/files/file_errors.h"
#include "ops/files/file_search.h"
#include "ops/files/file_streams.h"
#include "ops/files/path_rules.h"
#include "ops/files/temporary_output.h"
#include "ops/sets/piece_recovery.h"
#include "ops/pieces/piece_name.h"
#include "ops/pieces/piece_order.h"
#include "ops/recovery/recovery_names.h"
#include "ops/recovery/recovery_repair.h"
#include "ops/recovery/recovery_set.h"

namespace tavrin {
namespace {

constexpr std::string_view kDamagedSuffix = ".damaged";

// The pieces to repair and what they are checked against.
struct RepairSet {
    std::optional<Manifest> manifest;
    std::vector<std::string> recoveryFiles;
    std::vector<std::string> paths;  // of the pieces, in number order
    std::vector<bool> isEmpty;       // the manifest's line is that of no bytes
};

// What path names; nothing after a notice.
std::optional<RepairSet> RepairSetOf(std::string_view path, Notifier& notifier) {
    RepairSet repair;
    std::string stem;
    std::string folder = DirectoryPart(path);
    if (IsManifestName(path)) {
        repair.manifest = ReadManifest(path);
    } else if (IsRecoveryFileName(path)) {
        repair.manifest = ManifestOfRecoveryFile(path);
        repair.recoveryFiles.emplace_back(path);
        stem = RecoveryStemOf(FileNamePart(path));
    } else if (const std::optional<PieceName> piece = ParsePieceName(path)) {
        repair.manifest = ManifestBeside(path);
        stem = piece->stem;
    }
    if (repair.manifest) {
        stem = repair.manifest->stem;
        folder = DirectoryPart(repair.manifest->path);
    }
    for (std::string& file : RecoveryFilesBeside(folder, stem)) {
        if (repair.recoveryFiles.empty() || file != repair.recoveryFiles.front()) {
            repair.recoveryFiles.push_back(std::move(file));
        }
    }
    if (stem.empty() && repair.recoveryFiles.empty()) {
        notifier.ShowMessage("\"" + FullPathOf(path) +
                             "\" is no manifest, piece or recovery file of a split.");
        return std::nullopt;
    }
    if (repair.recoveryFiles.empty()) {
        notifier.ShowMessage("No recovery data lies beside " +
                             FullPathOf(repair.manifest ? repair.manifest->path : path) + ".");
        return std::nullopt;
    }
    if (repair.manifest) {
        for (const ManifestLine& piece : repair.manifest->pieces) {
            repair.paths.push_back(PathBeside(*repair.manifest, piece.name));
            repair.isEmpty.push_back(piece.digest == kEmptySha256);
        }
    }
    return repair;
}

// A rebuilt piece, written where no one sees it until all are done.
struct RebuiltPiece {
    std::size_t piece = 0;      // index into the repair's paths
    bool damagedThere = false;  // something has the name, to be moved aside
    std::unique_ptr<TemporaryOutput> output;
    std::unique_ptr<Sha256> hash;
    std::string digest;
};

class IntoNewPieces : public RebuiltFileSink {
  public:
    explicit IntoNewPieces(std::map<std::size_t, RebuiltPiece*> byFile)
        : byFile_(std::move(byFile)) {}
    void Begin(std::size_t file) override { current_ = byFile_.at(file); }
    void Write(const char* data, std::size_t size) override {
        current_->hash->Update(data, size);
        current_->output->File().Write(data, size);
    }
    void Complete(std::size_t) override {}

  private:
    std::map<std::size_t, RebuiltPiece*> byFile_;
    RebuiltPiece* current_ = nullptr;
};

std::string LostText(const std::string& path) {
    return EntryExists(path) ? "Piece \"" + FullPathOf(path) + "\" is damaged."
                             : PieceMissingText(FileNamePart(path));
}

}  // namespace

bool RequestRepair(std::string_view path, ProgressSink& progress, Notifier& notifier) {
    std::optional<RepairSet> repair = RepairSetOf(path, notifier);
    if (!repair) return false;
    const RecoverySet set = ReadRecoverySet(repair->recoveryFiles.front());
    if (!repair->manifest) {
        // The recovery data is the contract: its files, in number order.
        std::vector<std::string> paths;
        for (const ProtectedFile& file : set.files) paths.push_back(set.PathOf(file));
        repair->paths = InPieceOrder(paths);
        repair->isEmpty.assign(repair->paths.size(), false);
    }
    std::int64_t setBytes = 0;
    for (const ProtectedFile& file : set.files) setBytes += file.size;
    // Scan and rebuild: about one pass over the pieces each.
    const std::int64_t total = 2 * setBytes;
    progress.Show();
    const RecoveryScan scan = [&] {
        ProgressPart part(progress, 0, setBytes, total);
        return ScanRecoverySet(set, part);
    }();

    // The lost pieces, each with its file in the set (none for an empty one).
    std::vector<RebuiltPiece> rebuilt;
    std::map<std::size_t, RebuiltPiece*> byFile;
    std::vector<std::size_t> files;
    for (std::size_t i = 0; i < repair->paths.size(); ++i) {
        const std::string& piecePath = repair->paths[i];
        const std::optional<std::size_t> f = SetFileNamed(set, FileNamePart(piecePath));
        const bool there = EntryExists(piecePath);
        if (f ? scan.files[*f].condition == FileCondition::Intact : there) continue;
        if (!f && !repair->isEmpty[i]) {
            throw OperationError(NotRebuildableText(LostText(piecePath), std::nullopt));
        }
        rebuilt.push_back({i, there, nullptr, nullptr, {}});
        if (f) files.push_back(*f);
    }
    if (!scan.CanRebuild()) {
        throw OperationError(NotRebuildableText(LostText(repair->paths[rebuilt.front().piece]),
                                                scan.BlocksLacking()));
    }
    for (const RebuiltPiece& piece : rebuilt) {
        const std::string aside = repair->paths[piece.piece] + std::string(kDamagedSuffix);
        if (piece.damagedThere && EntryExists(aside)) {
            notifier.ShowMessage("\"" + FullPathOf(aside) +
                                 "\" already exists: the damaged piece would be kept under that "
                                 "name. Move it away first.");
            return false;
        }
    }

    // Rebuilt pieces are as private as those that are whole.
    FilePermissions permissions = kDefaultPermissions;
    for (const std::string& piecePath : repair->paths) {
        if (const std::optional<FilePermissions> bits = PermissionsOf(piecePath)) {
            permissions = *bits;
            break;
        }
    }
    for (RebuiltPiece& piece : rebuilt) {
        piece.output = std::make_unique<TemporaryOutput>(
            repair->paths[piece.piece], permissions,
            piece.damagedThere ? ExistingFile::MovedAside : ExistingFile::Keep);
        piece.hash = std::make_unique<Sha256>();
        if (const std::optional<std::size_t> f =
                SetFileNamed(set, FileNamePart(repair->paths[piece.piece]))) {
            byFile[*f] = &piece;
        }
    }
    if (!files.empty()) {
        ProgressPart part(progress, setBytes, setBytes, total);
        IntoNewPieces sink(byFile);
        RebuildFiles(set, scan, files, sink, part);
    }
    // The manifest is the contract: a rebuilt piece must be its piece.
    for (RebuiltPiece& piece : rebuilt) {
        piece.digest = piece.hash->HexDigest();
        const std::string& piecePath = repair->paths[piece.piece];
        if (repair->manifest && piece.digest != repair->manifest->pieces[piece.piece].digest) {
            throw OperationError("The piece rebuilt for \"" + FullPathOf(piecePath) +
                                 "\" differs from " + FullPathOf(repair->manifest->path) +
                                 "; nothing was changed.");
        }
    }

    // Into place: a damaged piece first steps aside, and comes back should
    // the rebuilt one not take its name.
    std::vector<std::string> remarks;
    for (RebuiltPiece& piece : rebuilt) {
        const std::string& piecePath = repair->paths[piece.piece];
        const std::string aside = piecePath + std::string(kDamagedSuffix);
        if (piece.damagedThere) MoveAside(piecePath, aside);
        try {
            piece.output->Commit();
        } catch (...) {
            if (piece.damagedThere) {
                try {
                    MoveAside(aside, piecePath);
                } catch (const OperationError&) {  // the first error says what matters
                }
            }
            throw;
        }
        progress.FileWritten(piecePath);
        remarks.push_back(PieceRebuiltRemark(FileNamePart(piecePath)));
        if (piece.damagedThere) {
            remarks.push_back("The damaged piece is kept as \"" + FileNamePart(aside) + "\".");
        }
    }

    // The set as it is now, against its manifest; with no manifest the
    // rebuilt pieces were checked against the recovery data.
    if (repair->manifest) {
        const std::vector<PieceCheck> checks = CheckPieces(*repair->manifest);
        for (std::size_t i = 0; i < repair->manifest->pieces.size(); ++i) {
            if (checks[i].state == PieceState::Intact) continue;
            throw OperationError("Piece \"" + FullPathOf(checks[i].path) + "\" is " +
                                 (checks[i].state == PieceState::Missing ? "missing" : "damaged") +
                                 " after the repair.");
        }
    }
    if (rebuilt.empty()) remarks.emplace_back("Every piece is intact: nothing was rebuilt.");
    notifier.ShowMessage(WithRemarks("Done.", remarks));
    progress.ResetAndHide();
    return true;
}

}  // namespace tavrin
