#include "ops/checksums/manifest.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <utility>

#include "ops/files/file_streams.h"
#include "ops/files/path_rules.h"
#include "ops/pieces/piece_name.h"
#include "ops/pieces/piece_order.h"

namespace tavrin {
namespace {

// A manifest holds a line or so a piece; anything far larger is none of ours
// and is not read into memory.
constexpr std::int64_t kMaxManifestBytes = std::int64_t{64} << 20;

bool IsHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

char LowerHex(char c) {
    return c >= 'A' && c <= 'F' ? static_cast<char>(c - 'A' + 'a') : c;
}

// sha256sum's escapes: "\\", "\n" and "\r"; nothing for any other.
std::optional<std::string> Unescaped(std::string_view text) {
    std::string name;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\') {
            name += text[i];
            continue;
        }
        if (++i == text.size()) return std::nullopt;
        switch (text[i]) {
            case '\\':
                name += '\\';
                break;
            case 'n':
                name += '\n';
                break;
            case 'r':
                name += '\r';
                break;
            default:
                return std::nullopt;
        }
    }
    return name;
}

// "<64 hex>  <name>" or "<64 hex> *<name>" (sha256sum's binary mark), the
// name escaped when the line starts with "\".
std::optional<ManifestLine> ParseLine(std::string_view line) {
    const bool escaped = !line.empty() && line.front() == '\\';
    if (escaped) line.remove_prefix(1);
    constexpr std::size_t kDigits = 64;
    if (line.size() < kDigits + 3) return std::nullopt;
    if (!std::all_of(line.begin(), line.begin() + kDigits, IsHexDigit)) return std::nullopt;
    if (line[kDigits] != ' ' || (line[kDigits + 1] != ' ' && line[kDigits + 1] != '*')) {
        return std::nullopt;
    }
    ManifestLine parsed;
    std::transform(line.begin(), line.begin() + kDigits, std::back_inserter(parsed.digest),
                   LowerHex);
    const std::string_view name = line.substr(kDigits + 2);
    if (!escaped) {
        parsed.name = name;
    } else if (std::optional<std::string> plain = Unescaped(name)) {
        parsed.name = std::move(*plain);
    } else {
        return std::nullopt;
    }
    return parsed;
}

std::optional<std::string> ReadSmallFile(std::string_view path) {
    InputFile input(path);
    if (input.SizeAtOpen() > kMaxManifestBytes) return std::nullopt;
    std::string text(static_cast<std::size_t>(input.SizeAtOpen()), '\0');
    std::size_t done = 0;
    while (done < text.size()) {
        const std::size_t got = input.ReadSome(text.data() + done, text.size() - done);
        if (got == 0) break;
        done += got;
    }
    text.resize(done);
    return text;
}

}  // namespace

std::string ManifestLineText(std::string_view digest, std::string_view name) {
    const bool escape = name.find_first_of("\\\n\r") != std::string_view::npos;
    std::string line = escape ? "\\" : "";
    line += digest;
    line += "  ";
    for (const char c : name) {
        if (!escape) {
            line += c;
        } else if (c == '\\') {
            line += "\\\\";
        } else if (c == '\n') {
            line += "\\n";
        } else if (c == '\r') {
            line += "\\r";
        } else {
            line += c;
        }
    }
    line += '\n';
    return line;
}

std::string ManifestPath(std::string_view dir, std::string_view stem) {
    return WithTrailingDelimiter(dir) + std::string(stem) + std::string(kManifestExtension);
}

std::optional<Manifest> ReadManifest(std::string_view path) {
    const std::optional<std::string> text = ReadSmallFile(path);
    if (!text) return std::nullopt;
    Manifest manifest;
    manifest.path = path;
    std::optional<std::string> stem;
    std::map<std::string, std::string> digests;  // of the pieces, by name
    std::vector<std::string> names;
    std::string_view rest = *text;
    while (!rest.empty()) {
        const std::size_t end = rest.find('\n');
        std::string_view line = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);  // edited on Windows
        std::optional<ManifestLine> parsed = ParseLine(line);
        if (!parsed) return std::nullopt;
        const std::optional<PieceName> piece = FileNamePart(parsed->name) == parsed->name
                                                   ? ParsePieceName(parsed->name)
                                                   : std::nullopt;
        if (!stem && piece) stem = piece->stem;
        if (piece && piece->stem == *stem) {
            if (!digests.emplace(parsed->name, parsed->digest).second) return std::nullopt;
            names.push_back(parsed->name);
        } else if (manifest.whole) {
            return std::nullopt;
        } else {
            manifest.whole = std::move(*parsed);
        }
    }
    if (names.empty()) return std::nullopt;
    names = InPieceOrder(std::move(names));
    for (std::string& name : names) {
        std::string digest = digests[name];
        manifest.pieces.push_back({std::move(digest), std::move(name)});
    }
    return manifest;
}

std::optional<Manifest> ManifestBeside(std::string_view piecePath) {
    const std::optional<PieceName> piece = ParsePieceName(piecePath);
    if (!piece) return std::nullopt;
    const std::string dir = DirectoryPart(piecePath);
    const std::string path = dir.empty() ? piece->stem + std::string(kManifestExtension)
                                         : ManifestPath(dir, piece->stem);
    if (!IdentityOf(path)) return std::nullopt;
    return ReadManifest(path);
}

std::optional<Manifest> ManifestOf(std::string_view path) {
    const std::string name = FileNamePart(path);
    if (name.size() > kManifestExtension.size() &&
        std::string_view(name).substr(name.size() - kManifestExtension.size()) ==
            kManifestExtension) {
        return IdentityOf(path) ? ReadManifest(path) : std::nullopt;
    }
    return ManifestBeside(path);
}

std::string PathBeside(const Manifest& manifest, std::string_view name) {
    const std::string dir = DirectoryPart(manifest.path);
    return dir.empty() ? std::string(name) : WithTrailingDelimiter(dir) + std::string(name);
}

std::vector<std::string> PiecesBeside(const Manifest& manifest) {
    std::vector<std::string> paths;
    for (const ManifestLine& piece : manifest.pieces) {
        std::string path = PathBeside(manifest, piece.name);
        if (IdentityOf(path)) paths.push_back(std::move(path));
    }
    return paths;
}

std::string OriginalName(const Manifest& manifest) {
    if (manifest.whole) return manifest.whole->name;
    return BaseOfPieceStem(ParsePieceName(manifest.pieces.front().name)->stem);
}

}  // namespace tavrin
