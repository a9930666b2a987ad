// A join's check of its pieces against a checksum list of another tool's
// (checksum_list.h), on a thread of its own while the join copies, as
// PieceVerifier checks against our manifest: each piece it lists as it
// passes, and with the whole file's checksum all that is joined for it
// too, so that the join vouches for what the check does (a list may give
// both, and a stranger's may not agree with itself). The texts are the
// manifest's, naming the list.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ops/checksums/checksum_list.h"
#include "ops/checksums/digest_hasher.h"

namespace tavrin {

class ListVerifier {
  public:
    explicit ListVerifier(ListContract contract);

    // An entry the join is about to copy: size bytes of it are hashed.
    void Add(const std::string& path, std::int64_t size);
    // Throws PieceDamagedError for the first damaged piece among those
    // hashed on their own so far, without waiting for the others.
    void ThrowIfDamaged();
    // Waits for the hashes; throws PieceDamagedError for the first damaged
    // piece, else OriginalDiffersError when the whole differs (or is not
    // the size the list gives).
    void Finish();

  private:
    void Check(const std::vector<std::string>& digests);

    const ListContract contract_;
    std::vector<std::pair<std::string, std::int64_t>> hashed_;  // pieces listed, in order
    std::size_t checked_ = 0;
    std::int64_t total_ = 0;
    std::optional<DigestHasher> eachHasher_;   // with the pieces' checksums
    std::optional<DigestHasher> wholeHasher_;  // with the whole's
};

}  // namespace tavrin
