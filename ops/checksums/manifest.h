// The checksum manifest a split writes beside its pieces, "<stem>.sha256":
// one line a piece in number order, in the format of GNU sha256sum, so that
// "sha256sum -c" checks the pieces with nothing of ours installed. A split by
// size adds a last line for the whole input, under the input's name.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavrin {

inline constexpr std::string_view kManifestExtension = ".sha256";

struct ManifestLine {
    std::string digest;  // 64 lowercase hex digits
    std::string name;    // a file name, beside the manifest
};

struct Manifest {
    std::string path;                   // where it was read from
    std::vector<ManifestLine> pieces;   // the pieces of one split, in number order
    std::optional<ManifestLine> whole;  // the input of a split by size
};

// One line as sha256sum writes it: "<digest>  <name>" and LF. A name holding
// "\", LF or CR is written as sha256sum does: the line starts with "\" and
// those become "\\", "\n" and "\r".
std::string ManifestLineText(std::string_view digest, std::string_view name);

// "<dir>/<stem>.sha256".
std::string ManifestPath(std::string_view dir, std::string_view stem);

// Reads a manifest; nothing when the file is none of ours: a line that
// sha256sum would not read, no piece, pieces of more than one split or a
// number twice, or more than one line that is no piece. Throws
// FileOpenError and StreamReadError.
std::optional<Manifest> ReadManifest(std::string_view path);

// The manifest of a piece: "<stem>.sha256" beside it, when the path names a
// piece and that file exists and is one of ours; nothing otherwise. Throws
// as ReadManifest.
std::optional<Manifest> ManifestBeside(std::string_view piecePath);

// The manifest a path leads to, if any: the file itself when its name ends
// in ".sha256", else ManifestBeside.
std::optional<Manifest> ManifestOf(std::string_view path);

// The path of a file the manifest names: beside the manifest.
std::string PathBeside(const Manifest& manifest, std::string_view name);

// The paths of the pieces that lie beside the manifest, in number order.
std::vector<std::string> PiecesBeside(const Manifest& manifest);

// The name of the file that was split: the whole input's line, else the
// input's name the stem was made from.
std::string OriginalName(const Manifest& manifest);

}  // namespace tavrin
