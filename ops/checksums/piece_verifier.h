// A join's check of its pieces against their split's manifest, on threads
// of its own while the join copies: all that is joined is hashed for the
// manifest's line of the whole input (one stream, on a core of its own),
// which vouches for every piece too; each piece on its own (on every core,
// many at once where the processor has lanes for them) only when there is
// no such line, or when the whole differs, to say which piece does. The join asks, before its
// output counts as written, whether everything matched.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ops/base/operation_error.h"
#include "ops/checksums/file_hasher.h"
#include "ops/checksums/manifest.h"

namespace tavrin {

// "Piece "<full path>" is damaged: its checksum differs from <manifest's full path>."
class PieceDamagedError : public OperationError {
  public:
    PieceDamagedError(std::string_view piecePath, std::string_view manifestPath);
};

// "The joined file is not "<name>": its checksum differs from <manifest's
// full path>.": every piece matched, yet all of them together are not the
// input the manifest names (a piece line taken out, pieces reordered).
class OriginalDiffersError : public OperationError {
  public:
    OriginalDiffersError(std::string_view originalName, std::string_view manifestPath);
};

// "Piece "<name or path>" is missing.": the notice for a piece the join
// lacks, named as the manifest lists it, or by its full path where a gap in
// the numbers tells. The one place this sentence is made.
std::string PieceMissingText(std::string_view name);

// "Piece "<full path>" is not listed in <manifest's full path>."
std::string PieceNotListedText(std::string_view piecePath, std::string_view manifestPath);

class PieceVerifier {
  public:
    explicit PieceVerifier(const Manifest& manifest);

    // An entry the join is about to copy: size bytes of it are hashed beside
    // the copy, for the whole input's line, or, without one, for its own
    // line when the manifest lists its name.
    void Add(const std::string& path, std::int64_t size);
    // Throws PieceDamagedError for the first damaged piece among those
    // hashed on their own so far, without waiting for the others.
    void ThrowIfDamaged();
    // Waits for the hashes; throws PieceDamagedError for the first damaged
    // piece (when the whole differs, after hashing each piece a second time
    // to find it), else OriginalDiffersError when the whole differs. The
    // join's last step before its output counts as written.
    void Finish();

  private:
    void Check(const std::vector<std::string>& digests);

    const std::string manifestPath_;
    std::map<std::string, std::string> expected_;  // digests by piece name
    std::optional<ManifestLine> whole_;
    // The pieces listed, with the bytes of each joined, in the order added.
    std::vector<std::pair<std::string, std::int64_t>> hashed_;
    std::size_t checked_ = 0;
    std::optional<FileHasher> eachHasher_;   // without the whole input's line
    std::optional<FileHasher> wholeHasher_;  // with it
};

}  // namespace tavrin
