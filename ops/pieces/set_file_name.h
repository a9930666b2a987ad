// What a file's name says it is among the files a split writes: one of its
// pieces, its manifest ("<stem>.sha256"), one of its recovery files
// ("<stem>.par2", "<stem>.vol<first>+<count>.par2"), or none of them; and
// among the files other tools write: a numbered piece ("NAME.001",
// "NAME.part1"; numbered_name.h) or a checksum list ("NAME.md5",
// "SHA256SUMS", ...). The one place that knows every name a set's files
// are given.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "ops/pieces/numbered_name.h"
#include "ops/pieces/piece_name.h"

namespace tavrin {

inline constexpr std::string_view kManifestExtension = ".sha256";
inline constexpr std::string_view kRecoveryExtension = ".par2";

// OtherChecksumFile: a checksum file of a form no reader here knows
// ("NAME.sha384", "B2SUMS", "NAME.sha256sum", ...), never data to join.
enum class SetFileKind {
    Piece,
    Manifest,
    Recovery,
    NumberedPiece,
    ChecksumList,
    OtherChecksumFile,
    Other
};

// The checksum lists other tools write, known by their names (the
// extension in any letter case, or the name of a sums list).
enum class ChecksumListKind {
    FileManagerCrc,  // "NAME.crc": "filename=", "size=", "crc32=" of the whole
    Sfv,             // "NAME.sfv": a CRC-32 a file
    Md5,             // "NAME.md5", "MD5SUMS"
    Sha1,            // "NAME.sha1", "SHA1SUMS"
    Sha256,          // "NAME.sha256" (a name no split of ours gives), "SHA256SUMS"
    Sha512,          // "NAME.sha512", "SHA512SUMS"
};

struct SetFileName {
    std::string path;    // as given
    std::string folder;  // its directory part
    std::string name;    // its file name part
    SetFileKind kind = SetFileKind::Other;
    // The stem the name is made of: a piece's; what precedes ".sha256";
    // what precedes ".par2" and a ".vol..." part (a split's stem, or any
    // name someone gave recovery files). Empty for any other file.
    std::string stem;
    std::optional<PieceName> piece;        // for a piece
    std::optional<NumberedName> numbered;  // for a numbered piece
    // For a checksum list: its kind, and the name it is named for
    // ("data.bin" of "data.bin.md5"; empty for "SHA256SUMS" and the like).
    ChecksumListKind listKind = ChecksumListKind::Sha256;
    std::string listFor;
};

SetFileName NameOfSetFile(std::string_view path);

// The stem of a recovery file's name: without ".par2" and a ".vol..." part
// ("x.vol03+04.par2" and "x.par2" give "x"); empty when the name does not
// end in ".par2".
std::string RecoveryStemOfName(std::string_view fileName);

}  // namespace tavrin
