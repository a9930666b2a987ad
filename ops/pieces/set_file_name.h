// What a file's name says it is among the files a split writes: one of its
// pieces, its manifest ("<stem>.sha256"), one of its recovery files
// ("<stem>.par2", "<stem>.vol<first>+<count>.par2"), or none of them. The
// one place that knows every name a split gives its files.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "ops/pieces/piece_name.h"

namespace tavrin {

inline constexpr std::string_view kManifestExtension = ".sha256";
inline constexpr std::string_view kRecoveryExtension = ".par2";

enum class SetFileKind { Piece, Manifest, Recovery, Other };

struct SetFileName {
    std::string path;    // as given
    std::string folder;  // its directory part
    std::string name;    // its file name part
    SetFileKind kind = SetFileKind::Other;
    // The stem the name is made of: a piece's; what precedes ".sha256";
    // what precedes ".par2" and a ".vol..." part (a split's stem, or any
    // name someone gave recovery files). Empty for any other file.
    std::string stem;
    std::optional<PieceName> piece;  // for a piece
};

SetFileName NameOfSetFile(std::string_view path);

// The stem of a recovery file's name: without ".par2" and a ".vol..." part
// ("x.vol03+04.par2" and "x.par2" give "x"); empty when the name does not
// end in ".par2".
std::string RecoveryStemOfName(std::string_view fileName);

}  // namespace tavrin
