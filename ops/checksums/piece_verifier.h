// A join's check of its pieces against their split's manifest: each piece is
// hashed on a thread of its own while the join copies it, and so is all that
// is joined, for the manifest's line of the whole input; the join asks,
// before its output counts as written, whether everything matched.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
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
    // the copy, for its own line when the manifest lists its name and for
    // the whole input's line, if any.
    void Add(const std::string& path, std::int64_t size);
    // Throws PieceDamagedError for the first damaged piece among those
    // hashed so far, without waiting for the others.
    void ThrowIfDamaged();
    // Waits for every hash; throws PieceDamagedError for the first damaged
    // piece, then OriginalDiffersError. The join's last step before its
    // output counts as written.
    void Finish();

  private:
    void Check(const std::vector<std::string>& digests);

    const std::string manifestPath_;
    std::map<std::string, std::string> expected_;  // digests by piece name
    std::optional<ManifestLine> whole_;
    std::vector<std::string> hashed_;  // paths, in the order added
    std::size_t checked_ = 0;
    FileHasher hasher_{FileHasher::Mode::EachFile};
    std::optional<FileHasher> wholeHasher_;
};

}  // namespace tavrin
