#include "ops/checksums/manifest_check.h"

#include "ops/checksums/file_hasher.h"
#include "ops/files/file_search.h"
#include "ops/files/path_rules.h"

namespace tavrin {

std::vector<PieceCheck> CheckPieces(const Manifest& manifest) {
    std::vector<PieceCheck> checks;
    for (const ManifestLine& piece : manifest.pieces) {
        std::string path = PathBeside(manifest, piece.name);
        PieceState state = PieceState::Intact;
        if (!EntryExists(path)) {
            state = PieceState::Missing;
        } else if (!FileExists(path)) {
            state = PieceState::NotRegularFile;
        } else if (Sha256OfFile(path) != piece.digest) {
            state = PieceState::Damaged;
        }
        checks.push_back({std::move(path), state});
    }
    for (std::string& path : UnlistedPiecesBeside(manifest)) {
        checks.push_back({std::move(path), PieceState::NotListed});
    }
    return checks;
}

std::string PieceCheckLine(const PieceCheck& check) {
    static constexpr const char* kVerdicts[] = {"OK", "damaged", "missing", "not a regular file",
                                                "not listed"};
    // Where "\" is the delimiter it stays as it is, as it does in paths there.
    const bool backslashIsText = PathDelimiter() != '\\';
    std::string line;
    bool escaped = false;
    for (const char c : check.path) {
        if (c == '\n') {
            line += "\\n";
            escaped = true;
        } else if (c == '\r') {
            line += "\\r";
            escaped = true;
        } else if (c == '\\' && backslashIsText) {
            line += "\\\\";
            escaped = true;
        } else {
            line += c;
        }
    }
    return (escaped ? "\\" : "") + line + ": " + kVerdicts[static_cast<int>(check.state)];
}

}  // namespace tavrin
