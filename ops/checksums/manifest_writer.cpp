#include "ops/checksums/manifest_writer.h"

#include <utility>

#include "ops/checksums/manifest.h"
#include "ops/files/file_streams.h"
#include "ops/files/path_rules.h"
#include "ops/files/temporary_output.h"

namespace tavrin {

ManifestWriter::ManifestWriter(std::string_view outputDir, std::string_view stem,
                               FilePermissions permissions, std::string wholeName)
    : path_(ManifestPath(outputDir, stem)),
      permissions_(permissions),
      wholeName_(std::move(wholeName)) {
    if (!wholeName_.empty()) whole_.emplace(FileHasher::Mode::AllFiles);
}

void ManifestWriter::Add(const std::string& piecePath) {
    names_.push_back(FileNamePart(piecePath));
    pieces_.Add(piecePath);
    if (whole_) whole_->Add(piecePath);
}

void ManifestWriter::Finish(ProgressSink& progress) {
    if (names_.empty()) return;
    const std::vector<std::string> digests = pieces_.Finish();
    std::string text;
    for (std::size_t i = 0; i < names_.size(); ++i) text += ManifestLineText(digests[i], names_[i]);
    if (whole_) text += ManifestLineText(whole_->Finish().front(), wholeName_);

    // The stem is in no other entry's name, so the name is not taken;
    // should it have appeared meanwhile, it is an error, not an overwrite.
    TemporaryOutput file(path_, permissions_, ExistingFile::Keep);
    file.File().Write(text.data(), text.size());
    file.Commit();
    progress.FileWritten(path_);
}

}  // namespace tavrin
