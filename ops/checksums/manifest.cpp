/*
 * Reads and writes manifests of SHA-256 lines, in sha256sum's text form or the BSD tag form.
 * ReadManifest reads the whole file (refusing over 64 MiB) and drops a leading byte order mark. It
 * parses each non-blank line with ParseLine, keeps the lines naming pieces of one stem, and allows
 * at most one other line, which it takes as the whole file's. The pieces are then put in piece
 * order. ManifestLineText writes the text form that ParseLine reads back, escaping names as
 * Unescaped expects.
 */
#include "ops/checksums/manifest.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <set>
#include <utility>

#include "ops/files/file_errors.h"
#include "ops/files/file_search.h"
#include "ops/files/file_streams.h"
#include "ops/files/path_rules.h"
#include "ops/pieces/piece_name.h"
#include "ops/pieces/piece_order.h"
#include "ops/pieces/set_file_name.h"

namespace tavrin {
namespace {

// A manifest holds a line or so a piece; anything far larger is none of ours
// and is not read into memory.
constexpr std::int64_t kMaxManifestBytes = std::int64_t{64} << 20;
// The length of a SHA-256 digest in hex.
constexpr std::size_t kDigits = 64;

bool IsHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

// sha256sum's escapes: "\\", "\n" and "\r"; nothing for any other.
std::optional<std::string> Unescaped(std::string_view text) {
    std::string name;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\') {
            name += text[i];
            continue;
        }
        // A lone backslash at the end of the name is rejected.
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
            // Any other escaped character rejects the line.
            default:
                return std::nullopt;
        }
    }
    return name;
}

// What is wrong with a line, or nothing.
using Problem = std::optional<std::string>;

Problem ReadDigest(std::string_view text, std::string* digest) {
    if (text.size() != kDigits || !std::all_of(text.begin(), text.end(), IsHexDigit)) {
        return "the checksum is not 64 hexadecimal digits";
    }
    digest->clear();
    for (const char c : text) {
        // Uppercase digits are lowered, e.g. "AB" becomes "ab", so digests compare as plain
        // strings.
        digest->push_back(c >= 'A' && c <= 'F' ? static_cast<char>(c - 'A' + 'a') : c);
    }
    return std::nullopt;
}

// "<64 hex>  <name>" or "<64 hex> *<name>" (sha256sum's binary mark), or
// the BSD tag form "SHA256 (<name>) = <64 hex>"; the name escaped when the
// line starts with "\".
Problem ParseLine(std::string_view line, ManifestLine* parsed) {
    // The escape mark precedes the digest or tag and is stripped before either form is parsed.
    const bool escaped = !line.empty() && line.front() == '\\';
    if (escaped) line.remove_prefix(1);
    std::string_view name;
    constexpr std::string_view kTag = "SHA256 (";
    constexpr std::string_view kTagEnd = ") = ";
    if (line.starts_with(kTag)) {
        // The last ") = " ends the name, so "SHA256 (a) = b) = <hex>" gives the name "a) = b".
        const std::size_t end = line.rfind(kTagEnd);
        if (end == std::string_view::npos || end < kTag.size()) return "not a checksum line";
        if (Problem problem = ReadDigest(line.substr(end + kTagEnd.size()), &parsed->digest)) {
            return problem;
        }
        name = line.substr(kTag.size(), end - kTag.size());
    } else {
        // The first blank ends the digest, which ReadDigest then requires to be exactly 64 digits.
        const std::size_t blank = line.find(' ');
        if (blank == std::string_view::npos || blank == 0) return "not a checksum line";
        if (Problem problem = ReadDigest(line.substr(0, blank), &parsed->digest)) return problem;
        // Example: "<hex> *a.bin" passes and gives the name "a.bin"; "<hex> a.bin" fails.
        if (blank + 1 >= line.size() || (line[blank + 1] != ' ' && line[blank + 1] != '*')) {
            return "two blanks (or a blank and \"*\") must follow the checksum";
        }
        // The name is kept verbatim after those two characters, blanks included.
        name = line.substr(blank + 2);
    }
    if (name.empty()) return "the name is missing";
    if (!escaped) {
        parsed->name = name;
    } else if (std::optional<std::string> plain = Unescaped(name)) {
        parsed->name = std::move(*plain);
    } else {
        return "the name holds an escape other than \\\\, \\n or \\r";
    }
    return std::nullopt;
}

std::string ReadSmallFile(std::string_view path) {
    InputFile input(path);
    // The size is checked before anything is allocated for the text.
    if (input.SizeAtOpen() > kMaxManifestBytes) {
        throw ManifestError(path, 0, "far too large for a manifest");
    }
    std::string text(static_cast<std::size_t>(input.SizeAtOpen()), '\0');
    std::size_t done = 0;
    while (done < text.size()) {
        const std::size_t got = input.ReadSome(text.data() + done, text.size() - done);
        // If the file shrank after opening, reading stops and the text is cut to what was read.
        if (got == 0) break;
        done += got;
    }
    text.resize(done);
    return text;
}

}  // namespace

ManifestError::ManifestError(std::string_view path, int line, std::string_view problem)
    : OperationError(FullPathOf(path) + (line > 0 ? ", line " + std::to_string(line) : "") + ": " +
                     PrintableName(problem)) {}

std::string ManifestLineText(std::string_view digest, std::string_view name) {
    // Escaping happens only when the name holds a backslash, newline or carriage return; the line
    // then starts with a backslash.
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
    const std::string name = std::string(stem) + std::string(kManifestExtension);
    // An empty dir yields the bare name.
    return dir.empty() ? name : WithTrailingDelimiter(dir) + name;
}

Manifest ReadManifest(std::string_view path) {
    const std::string text = ReadSmallFile(path);
    Manifest manifest;
    manifest.path = path;
    std::set<std::string> names;
    std::vector<ManifestLine> pieces;
    std::string_view rest = text;
    constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    if (rest.starts_with(kByteOrderMark)) rest.remove_prefix(kByteOrderMark.size());
    for (int number = 1; !rest.empty(); ++number) {
        const std::size_t end = rest.find('\n');
        std::string_view line = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);  // edited on Windows
        // Lines holding only blanks or tabs are skipped but still counted, so error line numbers
        // match the file.
        if (std::all_of(line.begin(), line.end(), IsBlank)) continue;
        ManifestLine parsed;
        if (Problem problem = ParseLine(line, &parsed)) throw ManifestError(path, number, *problem);
        // Pieces lie beside their manifest, under bare names.
        const std::optional<PieceName> piece =
            FileNamePart(parsed.name) == parsed.name ? ParsePieceName(parsed.name) : std::nullopt;
        // The first line whose name parses as a piece fixes the stem; piece names with another
        // stem are treated as non-piece lines.
        if (piece && manifest.stem.empty()) manifest.stem = piece->stem;
        if (piece && piece->stem == manifest.stem) {
            if (!names.insert(parsed.name).second) {
                throw ManifestError(path, number, "piece \"" + parsed.name + "\" is listed twice");
            }
            pieces.push_back(std::move(parsed));
        } else if (manifest.whole) {
            throw ManifestError(path, number,
                                "a second line for a file that is not a piece of \"" +
                                    manifest.stem + "\" (\"" + parsed.name + "\")");
        } else {
            manifest.whole = std::move(parsed);
        }
    }
    if (pieces.empty()) throw ManifestError(path, 0, "no piece is listed");
    // In number order, however the lines were ordered; each line found by
    // its name at once, so that a long manifest costs no more than its length.
    std::vector<std::string> order;
    // Names are unique by the check above, so each maps to exactly one line and is moved out once.
    std::map<std::string, std::size_t> lineOf;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        order.push_back(pieces[i].name);
        lineOf.emplace(pieces[i].name, i);
    }
    for (const std::string& name : InPieceOrder(std::move(order))) {
        manifest.pieces.push_back(std::move(pieces[lineOf.at(name)]));
    }
    return manifest;
}

std::string PathBeside(const Manifest& manifest, std::string_view name) {
    const std::string dir = DirectoryPart(manifest.path);
    // The same rule as ManifestPath: with no directory part, the bare name is returned.
    return dir.empty() ? std::string(name) : WithTrailingDelimiter(dir) + std::string(name);
}

}  // namespace tavrin
