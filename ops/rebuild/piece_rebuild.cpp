#include "ops/rebuild/piece_rebuild.h"

#include <map>
#include <set>

#include "ops/base/operation_error.h"
#include "ops/checksums/piece_verifier.h"
#include "ops/files/file_errors.h"
#include "ops/files/file_search.h"
#include "ops/files/path_rules.h"
#include "ops/pieces/set_file_name.h"
#include "ops/rebuild/rebuild_texts.h"

namespace tavrin {
namespace {

// The pieces' bytes as the recovery data hands them on, file by file; an
// empty piece it leaves out is handed on, with no bytes, at its place.
class PiecesFromFiles : public RebuiltFileSink {
  public:
    PiecesFromFiles(RebuiltPieceSink& sink, const std::vector<std::size_t>& pieces,
                    const std::vector<bool>& held)
        : sink_(sink), pieces_(pieces), held_(held) {}

    void Begin(std::size_t) override {
        HandOnEmptyOnes();
        sink_.Begin(pieces_[next_]);
    }
    void Write(const char* data, std::size_t size) override { sink_.Write(data, size); }
    void Complete(std::size_t) override {
        sink_.Complete(pieces_[next_]);
        ++next_;
    }
    // The empty pieces up to the next one the recovery data holds, or to the end.
    void HandOnEmptyOnes() {
        for (; next_ < pieces_.size() && !held_[next_]; ++next_) {
            sink_.Begin(pieces_[next_]);
            sink_.Complete(pieces_[next_]);
        }
    }

  private:
    RebuiltPieceSink& sink_;
    const std::vector<std::size_t>& pieces_;
    const std::vector<bool>& held_;
    std::size_t next_ = 0;
};

}  // namespace

PieceRebuild::PieceRebuild(const SplitSet& set) : set_(set), recovery_(set.recovery->Read()) {
    std::map<std::string, std::size_t> fileNamed;
    // By the name the file takes where it lies (the recovery data may name
    // it from a folder above).
    for (std::size_t f = 0; f < recovery_.files.size(); ++f) {
        fileNamed[FileNamePart(recovery_.PathOf(recovery_.files[f]))] = f;
    }
    for (const SetPiece& piece : set.pieces) {
        const auto file = fileNamed.find(piece.name);
        fileOf_.push_back(file == fileNamed.end() ? std::nullopt
                                                  : std::optional<std::size_t>(file->second));
    }
}

std::int64_t PieceRebuild::ScanBytes() const {
    std::int64_t bytes = 0;
    for (const ProtectedFile& file : recovery_.files) bytes += file.size;
    return bytes;
}

std::optional<std::size_t> PieceRebuild::FileOf(std::size_t piece) const {
    return fileOf_[piece];
}

std::optional<std::string> PieceRebuild::RefusalForMissing(
    const std::vector<std::size_t>& pieces) const {
    std::uint32_t blocks = 0;
    std::optional<std::uint32_t> lacking;
    for (const std::size_t piece : pieces) {
        if (const std::optional<std::size_t> f = FileOf(piece)) {
            blocks += static_cast<std::uint32_t>(recovery_.files[*f].blocks.size());
        } else if (!set_.pieces[piece].knownEmpty) {
            return NotRebuildableText(PieceMissingText(set_.pieces[piece].name), std::nullopt);
        }
    }
    const auto available = static_cast<std::uint32_t>(recovery_.recoveryBlocks.size());
    if (pieces.empty() || blocks <= available) return std::nullopt;
    // Their blocks may be at hand elsewhere (a file given with the set, a
    // piece renamed beside it): only the scan can tell what is lacking.
    if (!set_.extraSources.empty() || !RenamedPieceCandidates().empty()) return std::nullopt;
    return NotRebuildableText(PieceMissingText(set_.pieces[pieces.front()].name),
                              blocks - available);
}

void PieceRebuild::Scan(ProgressSink& progress) {
    ScanOptions options;
    options.extraFiles = set_.extraSources;
    for (std::string& path : RenamedPieceCandidates()) options.extraFiles.push_back(std::move(path));
    scan_ = ScanRecoverySet(recovery_, options, progress);
}

std::vector<std::string> PieceRebuild::RenamedPieceCandidates() const {
    // The sizes of the pieces that are not there, as the recovery data has them.
    std::set<std::int64_t> missingSizes;
    for (std::size_t piece = 0; piece < set_.pieces.size(); ++piece) {
        const std::optional<std::size_t> f = FileOf(piece);
        if (f && !RegularFileSize(set_.pieces[piece].path)) {
            missingSizes.insert(recovery_.files[*f].size);
        }
    }
    std::vector<std::string> candidates;
    if (missingSizes.empty()) return candidates;
    // A piece renamed or copied beside the others keeps its size: any other
    // file there of a lost piece's size is looked into, but no file another
    // split names as its own (another split's pieces of the same size), and
    // no more of them than the set holds, so that a folder of many files
    // of that size costs at most a second pass over the set.
    std::int64_t budget = 0;
    for (const ProtectedFile& file : recovery_.files) budget += file.size;
    std::set<std::string> ofTheSet;
    for (const SetPiece& piece : set_.pieces) ofTheSet.insert(FileNamePart(piece.path));
    for (const std::string& name : EntryNamesIn(set_.folder)) {
        if (ofTheSet.count(name) != 0 || NameOfSetFile(name).kind != SetFileKind::Other) continue;
        const std::string path =
            set_.folder.empty() ? name : WithTrailingDelimiter(set_.folder) + name;
        const std::optional<std::int64_t> size = RegularFileSize(path);
        if (!size || missingSizes.count(*size) == 0) continue;
        if (*size > budget) break;
        budget -= *size;
        candidates.push_back(path);
    }
    return candidates;
}

bool PieceRebuild::ScanFindsIntact(std::size_t piece) const {
    if (const std::optional<std::size_t> f = FileOf(piece)) {
        return scan_->files[*f].condition == FileCondition::Intact;
    }
    // An empty piece the recovery data leaves out is as it was when there
    // and empty; any other piece it does not hold, it has no word on.
    const SetPiece& p = set_.pieces[piece];
    return !p.knownEmpty || RegularFileSize(p.path) == 0;
}

std::vector<std::size_t> PieceRebuild::LostToScan() const {
    std::vector<std::size_t> lost;
    for (std::size_t piece = 0; piece < set_.pieces.size(); ++piece) {
        if (!ScanFindsIntact(piece)) lost.push_back(piece);
    }
    return lost;
}

void PieceRebuild::Choose(std::vector<std::size_t> pieces) {
    chosen_ = std::move(pieces);
}

std::optional<std::uint32_t> PieceRebuild::Lacking() const {
    for (const std::size_t piece : chosen_) {
        const std::optional<std::size_t> f = FileOf(piece);
        // Not held, or held as it is now: the recovery data cannot give it back.
        if (f ? scan_->files[*f].condition == FileCondition::Intact
              : !set_.pieces[piece].knownEmpty) {
            return std::nullopt;
        }
    }
    return scan_->BlocksLacking();
}

bool PieceRebuild::CanRebuild() const {
    const std::optional<std::uint32_t> lacking = Lacking();
    return lacking && *lacking == 0 && scan_->refusal.empty();
}

std::string PieceRebuild::Obstacle() const {
    if (!Lacking()) return "it does not hold that piece";
    if (*Lacking() > 0) return RecoveryBlocksText(*Lacking()) + " lacking";
    // Enough recovery blocks, but too many tiny ones to solve for.
    std::string reason = scan_->refusal;
    if (reason.ends_with('.')) reason.pop_back();
    return reason;
}

std::string PieceRebuild::Refusal() const {
    // The piece that is the reason, else the first.
    if (chosen_.empty()) return "No lost piece was chosen to rebuild.";
    std::size_t named = chosen_.front();
    if (!Lacking()) {
        for (const std::size_t piece : chosen_) {
            const std::optional<std::size_t> f = FileOf(piece);
            if (f ? scan_->files[*f].condition == FileCondition::Intact
                  : !set_.pieces[piece].knownEmpty) {
                named = piece;
                break;
            }
        }
    }
    const SetPiece& piece = set_.pieces[named];
    const std::string problem = EntryExists(piece.path)
                                    ? "Piece \"" + FullPathOf(piece.path) + "\" is damaged."
                                    : PieceMissingText(piece.name);
    return problem + " The recovery data cannot rebuild it: " + Obstacle() + ".";
}

std::vector<std::size_t> PieceRebuild::ChosenFiles() const {
    std::vector<std::size_t> files;
    for (const std::size_t piece : chosen_) {
        if (const std::optional<std::size_t> f = FileOf(piece)) files.push_back(*f);
    }
    return files;
}

std::int64_t PieceRebuild::RebuildBytes() const {
    const std::vector<std::size_t> files = ChosenFiles();
    return files.empty() ? 0 : tavrin::RebuildBytes(recovery_, *scan_, files);
}

void PieceRebuild::Rebuild(RebuiltPieceSink& sink, ProgressSink& progress) {
    if (!CanRebuild()) throw OperationError(Refusal());
    std::vector<bool> held;
    for (const std::size_t piece : chosen_) held.push_back(FileOf(piece).has_value());
    PiecesFromFiles pieces(sink, chosen_, held);
    const std::vector<std::size_t> files = ChosenFiles();
    if (!files.empty()) RebuildFiles(recovery_, *scan_, files, pieces, progress);
    pieces.HandOnEmptyOnes();
}

}  // namespace tavrin
