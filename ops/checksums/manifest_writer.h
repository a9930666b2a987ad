// Writes a split's manifest, "<stem>.sha256", beside its pieces. The pieces
// are hashed on threads of their own while the split goes on, on every core
// but the one that hashes the whole input: either read back once each is
// complete (beside a kernel copy, which never shows us the bytes), or from
// the blocks the split wrote them from. The manifest is
// written under a temporary name and renamed when the last piece is done,
// so that a manifest exists only for a complete split.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ops/base/progress.h"
#include "ops/checksums/block_hasher.h"
#include "ops/checksums/file_hasher.h"
#include "ops/files/file_streams.h"

namespace tavrin {

class ManifestWriter {
  public:
    // The pieces' bytes come to the hash in blocks of this size, through
    // Blocks(), instead of being read back.
    struct FromMemory {
        std::size_t blockSize;
    };

    // wholeName: for a split by size, the input's file name, whose line
    // (the hash of all pieces one after another, that is of the input)
    // comes last; empty for none.
    // The manifest gets the permissions given, as the pieces do.
    ManifestWriter(std::string_view outputDir, std::string_view stem, FilePermissions permissions,
                   std::string wholeName = {});
    ManifestWriter(std::string_view outputDir, std::string_view stem, FilePermissions permissions,
                   std::string wholeName, FromMemory memory);

    // The blocks to hand the pieces' bytes to; only when made FromMemory.
    BlockHasher& Blocks() { return *blocks_; }

    // A piece of size bytes, complete; pieces come in number order. Made
    // FromMemory, its bytes and its end must have been given to Blocks().
    void Add(const std::string& piecePath, std::int64_t size);
    // After the last piece: waits for the hashes, writes the manifest and
    // tells the sink of it. A split without pieces gets none. File errors
    // throw, with no manifest left behind.
    void Finish(ProgressSink& progress);

  private:
    const std::string path_;
    const FilePermissions permissions_;
    const std::string wholeName_;
    std::vector<std::string> names_;
    // Read back: every piece, and all of them as one.
    std::optional<FileHasher> pieces_;
    std::optional<FileHasher> whole_;
    // Or from memory.
    std::optional<BlockHasher> blocks_;
};

}  // namespace tavrin
