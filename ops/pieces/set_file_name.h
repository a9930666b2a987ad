// What a file's name says it is among the files a split writes: one of its
// pieces, its manifest ("<stem>.sha256"), one of its recovery files
// ("<stem>.par2", "<stem>.vol<first>+<count>.par2"), or none of them; and
// among the files other tools write: a numbered piece ("NAME.001",
// "NAME.part1"; numbered_name.h) or a checksum list ("NAME.md5",
// "SHA256SUMS", ...). The one place that knows every name a set's files
// are given.
#pragma once

#include <cstdint>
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

// A split with numbered names calls its files after the input's file name
// NAME, as other tools do, so that they join the set: pieces "NAME.001",
// "NAME.002", ...; the manifest "NAME.sha256" (our stem being NAME) and the
// recovery files "NAME.par2" and volumes; and a file manager's "NAME.crc".

// "NAME.<number>", the number written with three digits, or with as many
// as count has when it has more, so that the names of a set sort in order
// ("NAME.0001" of 1000 pieces). A count below number (not known yet: a
// stream) widens the number only as it grows: "NAME.999", "NAME.1000", as
// 7-Zip's volumes do.
std::string NumberedPieceName(std::string_view name, std::int64_t number, std::int64_t count);

// "NAME.crc".
std::string CrcFileName(std::string_view name);

// The name of a split's piece number of count: "<number>-<stem>", or with
// numbered names NumberedPieceName of the stem (the input's file name).
std::string SplitPieceName(std::string_view stem, std::int64_t number, std::int64_t count,
                           bool numbered);

// Whether an entry of the folder bears a name a numbered split of NAME
// writes, or one that would be read as a file of its set: a numbered piece
// "NAME.<3 to 9 digits>" of any number, "NAME.sha256", "NAME.crc", or a
// recovery file of NAME. Letter case is ignored, as some file systems
// ignore it.
bool IsNumberedSplitFileName(std::string_view entry, std::string_view name);

}  // namespace tavrin
