// The checksum manifest a split writes beside its pieces, "<stem>.sha256":
// one line a piece in number order, in the format of GNU sha256sum, so that
// "sha256sum -c" checks the pieces with nothing of ours installed. A split by
// size adds a last line for the whole input, under the input's name.
//
// A manifest may come from anyone (pieces travel with it), so reading one is
// strict: it is read as the contract of one split or not at all, and what it
// names is a file beside it, never a place.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ops/base/operation_error.h"

namespace tavrin {

// The SHA-256 of no bytes: the manifest's line for an empty piece (the last
// piece of a split whose size divides the input evenly).
inline constexpr std::string_view kEmptySha256 =
    "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855";

struct ManifestLine {
    std::string digest;  // 64 lowercase hex digits
    std::string name;    // as the line says it
};

struct Manifest {
    std::string path;                   // where it was read from
    std::string stem;                   // of its pieces
    std::vector<ManifestLine> pieces;   // the pieces of one split, in number order
    std::optional<ManifestLine> whole;  // the input of a split by size
};

// "<full path>, line <n>: <what is wrong>" (or "<full path>: <what is
// wrong>" for the file as a whole): a manifest that cannot be read.
class ManifestError : public OperationError {
  public:
    ManifestError(std::string_view path, int line, std::string_view problem);
};

// One line as sha256sum writes it: "<digest>  <name>" and LF. A name holding
// "\", LF or CR is written as sha256sum does: the line starts with "\" and
// those become "\\", "\n" and "\r".
std::string ManifestLineText(std::string_view digest, std::string_view name);

// "<dir>/<stem>.sha256"; "<stem>.sha256" for no dir (the current folder).
std::string ManifestPath(std::string_view dir, std::string_view stem);

// Reads a manifest, as leniently as sha256sum -c with what editors and
// tools make of one (a byte-order mark, blank lines, CR LF, BSD tag lines
// "SHA256 (<name>) = <digest>") and strictly with everything else: every
// line a checksum; pieces of one split only, each once, under bare names;
// at most one other line (the whole input's); at least one piece. Throws
// ManifestError, FileOpenError and StreamReadError.
Manifest ReadManifest(std::string_view path);

// The path of a file the manifest names: beside the manifest.
std::string PathBeside(const Manifest& manifest, std::string_view name);


}  // namespace tavrin
