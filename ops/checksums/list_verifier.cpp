/*
 * Checks a join's files against a checksum list while they are copied. Every entry goes to the
 * whole-file hasher and counts toward total_, but only entries whose bare names the list gives as
 * pieces go to the per-piece hasher. hashed_ records those pieces in order, so Check can pair each
 * returned digest with its path through checked_. Finish checks the pieces before the whole.
 */
#include "ops/checksums/list_verifier.h"

#include "ops/checksums/piece_verifier.h"
#include "ops/files/path_rules.h"

namespace tavrin {

ListVerifier::ListVerifier(ListContract contract) : contract_(std::move(contract)) {
    if (contract_.whole) wholeHasher_.emplace(contract_.digest, DigestHasher::Mode::AllFiles);
    // With no whole checksum, the piece hasher is made even if no pieces are listed.
    if (!contract_.pieces.empty() || !contract_.whole) {
        eachHasher_.emplace(contract_.digest, DigestHasher::Mode::EachFile);
    }
}

void ListVerifier::Add(const std::string& path, std::int64_t size) {
    total_ += size;
    if (wholeHasher_) wholeHasher_->Add(path, size);
    // Unlisted entries still count in total_ and in the whole hash.
    if (contract_.pieces.count(FileNamePart(path)) == 0) return;
    hashed_.push_back({path, size});
    if (eachHasher_) eachHasher_->Add(path, size);
}

void ListVerifier::ThrowIfDamaged() {
    if (eachHasher_) Check(eachHasher_->TakeFinished());
}

void ListVerifier::Finish() {
    if (eachHasher_) Check(eachHasher_->Finish());
    if (!wholeHasher_) return;
    const bool sizeDiffers = contract_.wholeSize && *contract_.wholeSize != total_;
    // AllFiles mode returns one digest, hence front(); a size mismatch alone also throws.
    if (wholeHasher_->Finish().front() == contract_.whole->digest && !sizeDiffers) return;
    throw OriginalDiffersError(contract_.whole->name, contract_.path);
}

void ListVerifier::Check(const std::vector<std::string>& digests) {
    for (const std::string& digest : digests) {
        // Digests come back in Add order, so the checked_-th one belongs to hashed_[checked_].
        const std::string& path = hashed_[checked_++].first;
        if (contract_.pieces.at(FileNamePart(path)) != digest) {
            throw PieceDamagedError(path, contract_.path);
        }
    }
}

}  // namespace tavrin
