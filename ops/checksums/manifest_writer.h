// Writes a split's manifest, "<stem>.sha256", beside its pieces: each piece
// is hashed on a thread of its own once it is complete, while the split goes
// on with the next, and the manifest is written under a temporary name and
// renamed when the last piece is done, so that a manifest exists only for a
// complete split.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ops/base/progress.h"
#include "ops/checksums/file_hasher.h"
#include "ops/files/file_streams.h"

namespace tavrin {

class ManifestWriter {
  public:
    // wholeName: for a split by size, the input's file name, whose line
    // (the hash of all pieces one after another, that is of the input)
    // comes last; empty for none.
    // The manifest gets the permissions given, as the pieces do.
    ManifestWriter(std::string_view outputDir, std::string_view stem, FilePermissions permissions,
                   std::string wholeName = {});

    // A piece, complete; pieces come in number order.
    void Add(const std::string& piecePath);
    // After the last piece: waits for the hashes, writes the manifest and
    // tells the sink of it. A split without pieces gets none. File errors
    // throw, with no manifest left behind.
    void Finish(ProgressSink& progress);

  private:
    const std::string path_;
    const FilePermissions permissions_;
    const std::string wholeName_;
    std::vector<std::string> names_;
    FileHasher pieces_{FileHasher::Mode::EachFile};
    std::optional<FileHasher> whole_;
};

}  // namespace tavrin
