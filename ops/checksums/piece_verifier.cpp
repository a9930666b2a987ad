#include "ops/checksums/piece_verifier.h"

#include <set>

#include "ops/files/path_rules.h"

namespace tavrin {

PieceDamagedError::PieceDamagedError(std::string_view piecePath, std::string_view manifestPath)
    : OperationError("Piece \"" + FullPathOf(piecePath) +
                     "\" is damaged: its checksum differs from " + FullPathOf(manifestPath) + ".") {
}

std::string PieceMissingText(std::string_view name) {
    return "Piece \"" + std::string(name) + "\" is missing.";
}

std::optional<std::string> MissingPiece(const Manifest& manifest,
                                        const std::vector<std::string>& files) {
    std::set<std::string> listed;
    for (const std::string& file : files) listed.insert(FileNamePart(file));
    for (const ManifestLine& piece : manifest.pieces) {
        if (listed.count(piece.name) == 0) return piece.name;
    }
    return std::nullopt;
}

PieceVerifier::PieceVerifier(const Manifest& manifest) : manifestPath_(manifest.path) {
    for (const ManifestLine& piece : manifest.pieces) expected_[piece.name] = piece.digest;
}

void PieceVerifier::Add(const std::string& path, std::int64_t size) {
    if (expected_.count(FileNamePart(path)) == 0) return;
    hashed_.push_back(path);
    hasher_.Add(path, size);
}

void PieceVerifier::ThrowIfDamaged() {
    Check(hasher_.TakeFinished());
}

void PieceVerifier::Finish() {
    Check(hasher_.Finish());
}

void PieceVerifier::Check(const std::vector<std::string>& digests) {
    for (const std::string& digest : digests) {
        const std::string& path = hashed_[checked_++];
        if (expected_[FileNamePart(path)] != digest) throw PieceDamagedError(path, manifestPath_);
    }
}

}  // namespace tavrin
