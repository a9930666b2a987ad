// The checksum lists other tools write beside the pieces they cut or the
// files they publish (set_file_name.h names them): a file manager's
// "NAME.crc" ("filename=", "size=", "crc32=": the CRC-32 of the whole
// file), an ".sfv" (a CRC-32 a file), and the sums lists of md5sum,
// sha1sum, sha256sum and sha512sum ("NAME.md5", "SHA256SUMS", ...).
//
// Read as leniently as the tools that write them (comments, "*" binary
// marks, one blank or two, "./" before names, BSD tag lines, CR LF, a
// byte-order mark) and as a stranger's input: a name is a bare name of a
// file beside the list and never a place (a name holding a delimiter is
// left out, never opened), and no list costs more than a bounded read.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "ops/checksums/digest.h"
#include "ops/checksums/manifest.h"
#include "ops/files/path_rules.h"
#include "ops/pieces/set_file_name.h"

namespace tavrin {

struct ChecksumList {
    std::string path;  // where it was read from
    ChecksumListKind kind = ChecksumListKind::Sha256;
    DigestKind digest = DigestKind::Sha256;
    // The digest (lowercase hex) of each bare name the list gives, names
    // matched as this system matches file names.
    std::map<std::string, std::string, FileNameOrder> entries;
    // A file manager's ".crc": the whole file's name as given and its
    // CRC-32, and its size.
    std::optional<ManifestLine> whole;
    std::optional<std::int64_t> size;
};

// What a checksum list vouches for of one set of pieces: the digest of
// each piece it lists, and of the whole file they were cut from where it
// gives that. The set's contract, as a manifest is for our pieces.
struct ListContract {
    std::string path;  // the list
    ChecksumListKind kind = ChecksumListKind::Sha256;
    DigestKind digest = DigestKind::Sha256;
    std::map<std::string, std::string, FileNameOrder> pieces;  // digest by piece name
    std::optional<ManifestLine> whole;  // the whole file's name (as given) and digest
    std::optional<std::int64_t> wholeSize;
};

// The digest a list of that kind holds.
DigestKind DigestOfList(ChecksumListKind kind);

// What the list is, for texts: "a CRC-32 file", "an SFV list", "an MD5
// list", "a SHA-1 list", "a SHA-256 list", "a SHA-512 list".
std::string_view ListKindText(ChecksumListKind kind);

// Reads a list of that kind. Throws ManifestError ("<path>, line 3: the
// checksum is not 40 hexadecimal digits, as a SHA-1 list holds") for a
// list not of its kind's form, far too large, or giving one name two
// checksums; FileOpenError and StreamReadError.
ChecksumList ReadChecksumList(std::string_view path, ChecksumListKind kind);

// Whether a word of the list's lines is a name `wanted` takes: what a
// list that does not read as its kind is about. Words are parted by
// blanks, "*", "(", ")" and "=", a place taken by its last part. Throws
// ManifestError for one far too large, FileOpenError and StreamReadError.
bool ListNamesAny(std::string_view path, const std::function<bool(std::string_view)>& wanted);

}  // namespace tavrin
