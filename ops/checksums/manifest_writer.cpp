#include "ops/checksums/manifest_writer.h"

#include <utility>

#include "ops/checksums/manifest.h"
#include "ops/checksums/usable_cores.h"
#include "ops/files/file_errors.h"
#include "ops/files/file_streams.h"
#include "ops/files/path_rules.h"
#include "ops/files/temporary_output.h"

namespace tavrin {
namespace {

// Pieces read back are handed to their threads this many bytes at a time,
// so that a split into small pieces does not wake them for every one; the
// pieces are still in the page cache when read.
constexpr std::int64_t kReadBackBatch = std::int64_t{8} << 20;

}  // namespace

ManifestWriter::ManifestWriter(std::string_view outputDir, std::string_view stem,
                               FilePermissions permissions, std::string wholeName)
    : path_(ManifestPath(outputDir, stem)),
      permissions_(permissions),
      wholeName_(std::move(wholeName)) {
    // The whole input's hash is one stream on a core of its own; the
    // pieces share the others.
    const bool whole = !wholeName_.empty();
    pieces_.emplace(FileHasher::Mode::EachFile, kReadBackBatch, PieceHashThreads(whole));
    if (whole) whole_.emplace(FileHasher::Mode::AllFiles, kReadBackBatch);
}

ManifestWriter::ManifestWriter(std::string_view outputDir, std::string_view stem,
                               FilePermissions permissions, std::string wholeName,
                               FromMemory memory)
    : path_(ManifestPath(outputDir, stem)),
      permissions_(permissions),
      wholeName_(std::move(wholeName)) {
    blocks_.emplace(memory.blockSize, !wholeName_.empty());
}

void ManifestWriter::Add(const std::string& piecePath, std::int64_t size) {
    names_.push_back(FileNamePart(piecePath));
    if (pieces_) pieces_->Add(piecePath, size);
    if (whole_) whole_->Add(piecePath, size);
}

void ManifestWriter::Finish(ProgressSink& progress) {
    if (names_.empty()) return;
    std::vector<std::string> digests;
    if (blocks_) {
        digests = blocks_->Finish();
    } else {
        digests = pieces_->Finish();
        if (whole_) digests.push_back(whole_->Finish().front());
    }
    const std::size_t lines = names_.size() + (wholeName_.empty() ? 0 : 1);
    if (digests.size() != lines) throw OperationError("The pieces' checksums are incomplete");
    std::string text;
    for (std::size_t i = 0; i < names_.size(); ++i) text += ManifestLineText(digests[i], names_[i]);
    if (!wholeName_.empty()) text += ManifestLineText(digests.back(), wholeName_);

    // The stem is in no other entry's name, so the name is not taken;
    // should it have appeared meanwhile, it is an error, not an overwrite.
    TemporaryOutput file(path_, permissions_, ExistingFile::Keep);
    file.File().Write(text.data(), text.size());
    file.Commit();
    progress.FileWritten(path_);
}

}  // namespace tavrin
