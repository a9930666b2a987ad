#include "ops/pieces/set_file_name.h"

#include "ops/files/path_rules.h"

namespace tavrin {
namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

}  // namespace

std::string RecoveryStemOfName(std::string_view fileName) {
    if (fileName.size() <= kRecoveryExtension.size() || !fileName.ends_with(kRecoveryExtension)) {
        return {};
    }
    std::string_view stem = fileName.substr(0, fileName.size() - kRecoveryExtension.size());
    // ".vol<digits>+<digits>" or ".vol<digits>-<digits>" at the end.
    const std::size_t dot = stem.rfind(".vol");
    if (dot != std::string_view::npos) {
        const std::string_view part = stem.substr(dot + 4);
        const std::size_t sign = part.find_first_of("+-");
        bool volume = sign != std::string_view::npos && sign > 0 && sign + 1 < part.size();
        for (std::size_t i = 0; volume && i < part.size(); ++i) {
            if (i != sign && !IsDigit(part[i])) volume = false;
        }
        if (volume) stem = stem.substr(0, dot);
    }
    return std::string(stem);
}

SetFileName NameOfSetFile(std::string_view path) {
    SetFileName named;
    named.path = path;
    named.folder = DirectoryPart(path);
    named.name = FileNamePart(path);
    const std::string_view name = named.name;
    if (name.size() > kManifestExtension.size() && name.ends_with(kManifestExtension)) {
        named.kind = SetFileKind::Manifest;
        named.stem = name.substr(0, name.size() - kManifestExtension.size());
    } else if (std::string stem = RecoveryStemOfName(name); !stem.empty()) {
        named.kind = SetFileKind::Recovery;
        named.stem = std::move(stem);
    } else if ((named.piece = ParsePieceName(name))) {
        named.kind = SetFileKind::Piece;
        named.stem = named.piece->stem;
    }
    return named;
}

}  // namespace tavrin
