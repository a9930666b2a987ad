/*
 * Checks the pieces being joined against a manifest that has already been read, and builds the
 * texts of its errors. PieceVerifier keeps each listed piece's expected digest by file name. Add
 * passes each piece to one of two hashers: one per piece when the manifest has no whole-input
 * line, or one stream over every piece when it does. ThrowIfDamaged checks the per-piece digests
 * finished so far during the join, and Finish checks the rest. hashed_ and checked_ pair each
 * digest with its piece in the order the pieces were added.
 */
#include "ops/checksums/piece_verifier.h"

#include "ops/files/file_errors.h"
#include "ops/files/path_rules.h"

namespace tavrin {

PieceDamagedError::PieceDamagedError(std::string_view piecePath, std::string_view manifestPath)
    : OperationError("Piece \"" + FullPathOf(piecePath) +
                     "\" is damaged: its checksum differs from " + FullPathOf(manifestPath) + ".") {
}

OriginalDiffersError::OriginalDiffersError(std::string_view originalName,
                                           std::string_view manifestPath)
    : OperationError("The joined file is not \"" + PrintableName(originalName) +
                     "\": its checksum differs from " + FullPathOf(manifestPath) + ".") {}

std::string PieceMissingText(std::string_view name) {
    return "Piece \"" + PrintableName(name) + "\" is missing.";
}

std::string PieceNotListedText(std::string_view piecePath, std::string_view manifestPath) {
    return "Piece \"" + FullPathOf(piecePath) + "\" is not listed in " + FullPathOf(manifestPath) +
           ".";
}

// With a whole-input line, only the stream hasher is made; without one, only the per-piece hasher.
PieceVerifier::PieceVerifier(const Manifest& manifest)
    : manifestPath_(manifest.path), whole_(manifest.whole) {
    for (const ManifestLine& piece : manifest.pieces) expected_[piece.name] = piece.digest;
    if (whole_) {
        wholeHasher_.emplace(FileHasher::Mode::AllFiles);
    } else {
        eachHasher_.emplace(FileHasher::Mode::EachFile);
    }
}

void PieceVerifier::Add(const std::string& path, std::int64_t size) {
    // With the whole input's line, one hash of everything vouches for every
    // piece too: each is hashed on its own only when that one differs, to
    // say which. Without it, each piece is hashed beside the copy.
    if (wholeHasher_) wholeHasher_->Add(path, size);
    // An unlisted name still goes into the whole-input hash but is never compared with a piece
    // line.
    if (expected_.count(FileNamePart(path)) == 0) return;
    hashed_.push_back({path, size});
    if (eachHasher_) eachHasher_->Add(path, size);
}

// With the whole-input hasher nothing can be checked before Finish.
void PieceVerifier::ThrowIfDamaged() {
    if (eachHasher_) Check(eachHasher_->TakeFinished());
}

void PieceVerifier::Finish() {
    if (eachHasher_) {
        Check(eachHasher_->Finish());
        return;
    }
    // Reaching this line means no per-piece hasher, so whole_ and wholeHasher_ are set.
    if (wholeHasher_->Finish().front() == whole_->digest) return;
    // Something differs: the piece that does, if one does.
    FileHasher each(FileHasher::Mode::EachFile);
    for (const auto& [path, size] : hashed_) each.Add(path, size);
    Check(each.Finish());
    // Reached when every piece matches its line, so only the joined whole differs.
    throw OriginalDiffersError(whole_->name, manifestPath_);
}

void PieceVerifier::Check(const std::vector<std::string>& digests) {
    for (const std::string& digest : digests) {
        // Each digest is paired with the next piece not yet checked, in Add order.
        const std::string& path = hashed_[checked_++].first;
        // Add has kept only listed names in hashed_, so this lookup never inserts.
        if (expected_[FileNamePart(path)] != digest) throw PieceDamagedError(path, manifestPath_);
    }
}

}  // namespace tavrin
