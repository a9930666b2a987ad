#include "manifest_writer.h"

#include <utility>

#include "file_rename.h"
#include "file_streams.h"
#include "manifest.h"
#include "path_rules.h"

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

    // The stem is in no other entry's name, so neither name is taken;
    // should one have appeared meanwhile, it is an error, not an overwrite.
    const std::string temporary = path_ + ".part";
    {
        // A new file that is not closed whole removes itself.
        OutputFile file(temporary, OutputFile::Mode::New, permissions_);
        file.Write(text.data(), text.size());
        file.Close();
    }
    try {
        RenameWithoutReplacing(temporary, path_);
    } catch (...) {
        RemoveFileQuietly(temporary);
        throw;
    }
    progress.FileWritten(path_);
}

}  // namespace tavrin
