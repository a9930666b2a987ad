#include "ops/checksums/manifest_check.h"

#include "ops/checksums/file_hasher.h"
#include "ops/files/file_search.h"
#include "ops/files/path_rules.h"

namespace tavrin {
namespace {

constexpr std::int64_t kCheckBatchBytes = std::int64_t{4} << 20;

}  // namespace

std::vector<PieceCheck> CheckPieces(const Manifest& manifest) {
    std::vector<PieceCheck> checks;
    CheckPieces(manifest, [&checks](const PieceCheck& check) { checks.push_back(check); });
    return checks;
}

void CheckPieces(const Manifest& manifest, const std::function<void(const PieceCheck&)>& report) {
    // Every piece there is queued at once, so that all cores hash them; the
    // threads hear of small ones a batch at a time, not one by one.
    FileHasher hasher(FileHasher::Mode::EachFile, kCheckBatchBytes);
    std::vector<PieceCheck> listed;
    for (const ManifestLine& piece : manifest.pieces) {
        std::string path = PathBeside(manifest, piece.name);
        PieceState state = PieceState::Intact;
        const std::optional<std::int64_t> size = RegularFileSize(path);
        if (!EntryExists(path)) {
            state = PieceState::Missing;
        } else if (!size) {
            state = PieceState::NotRegularFile;
        } else {
            hasher.Add(path, *size);
        }
        listed.push_back({std::move(path), state});
    }
    for (std::size_t i = 0; i < listed.size(); ++i) {
        PieceCheck& check = listed[i];
        if (check.state == PieceState::Intact && hasher.TakeNext() != manifest.pieces[i].digest) {
            check.state = PieceState::Damaged;
        }
        report(check);
    }
}

std::string CheckLine(std::string_view path, std::string_view verdict) {
    // Where "\" is the delimiter it stays as it is, as it does in paths there.
    const bool backslashIsText = PathDelimiter() != '\\';
    std::string line;
    bool escaped = false;
    for (const char c : path) {
        if (c == '\n') {
            line += "\\n";
            escaped = true;
        } else if (c == '\r') {
            line += "\\r";
            escaped = true;
        } else if (c == '\\' && backslashIsText) {
            line += "\\\\";
            escaped = true;
        } else if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) {
            // A name from someone else's manifest may hold a terminal's
            // escape sequence: shown as its code, never sent on.
            static constexpr char kHex[] = "0123456789abcdef";
            const auto byte = static_cast<unsigned char>(c);
            line += "\\x";
            line += kHex[byte >> 4];
            line += kHex[byte & 0xf];
            escaped = true;
        } else {
            line += c;
        }
    }
    return (escaped ? "\\" : "") + line + ": " + std::string(verdict);
}

std::string PieceCheckLine(const PieceCheck& check) {
    static constexpr const char* kVerdicts[] = {"OK", "damaged", "missing", "not a regular file",
                                                "not listed"};
    return CheckLine(check.path, kVerdicts[static_cast<int>(check.state)]);
}

}  // namespace tavrin
