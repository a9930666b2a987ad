// A join's check of its pieces against their split's manifest: each piece is
// hashed on a thread of its own while the join copies it, and the join asks,
// before its output counts as written, whether every piece matched.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ops/checksums/file_hasher.h"
#include "ops/checksums/manifest.h"
#include "ops/files/file_errors.h"

namespace tavrin {

// "Piece "<full path>" is damaged: its checksum differs from <manifest's full path>."
class PieceDamagedError : public OperationError {
  public:
    PieceDamagedError(std::string_view piecePath, std::string_view manifestPath);
};

// "Piece "<name>" is missing.": the notice for a piece the join lacks, named
// as the manifest lists it, or by its full path where a gap in the numbers
// tells.
std::string PieceMissingText(std::string_view name);

// The name of the first piece, in number order, that the manifest lists and
// no entry of files is named; nothing when none is missing.
std::optional<std::string> MissingPiece(const Manifest& manifest,
                                        const std::vector<std::string>& files);

class PieceVerifier {
  public:
    explicit PieceVerifier(const Manifest& manifest);

    // An entry the join is about to copy: size bytes of it are hashed beside
    // the copy when the manifest lists its name; any other entry is not.
    void Add(const std::string& path, std::int64_t size);
    // Throws PieceDamagedError for the first damaged piece among those
    // hashed so far, without waiting for the others.
    void ThrowIfDamaged();
    // Waits for every hash; throws PieceDamagedError for the first damaged
    // piece. The join's last step before its output counts as written.
    void Finish();

  private:
    void Check(const std::vector<std::string>& digests);

    const std::string manifestPath_;
    std::map<std::string, std::string> expected_;  // digests by piece name
    std::vector<std::string> hashed_;              // paths, in the order added
    std::size_t checked_ = 0;
    FileHasher hasher_{FileHasher::Mode::EachFile};
};

}  // namespace tavrin
