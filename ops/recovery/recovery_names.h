// The names of recovery files, and the one rule for names read from them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tavrin {

// The index: the file with every packet but the recovery blocks.
std::string RecoveryIndexName(std::string_view stem);

// A volume holding the recovery blocks of exponents first to first+count-1:
// "<stem>.vol<first>+<count>.par2", first padded with zeros to the digits of
// totalBlocks, count to the digits of largestCount, so that the names of a
// set sort in exponent order and have one length, as other programs name them.
std::string RecoveryVolumeName(std::string_view stem, std::uint32_t first, std::uint32_t count,
                               std::uint32_t totalBlocks, std::uint32_t largestCount);

// The stem of a recovery file's name: without ".par2" and a ".vol..." part
// ("x.vol03+04.par2" and "x.par2" give "x"); empty when the name does not
// end in ".par2".
std::string RecoveryStemOf(std::string_view fileName);

// Whether a name a recovery set gives one of its files may be used: a bare
// name (IsBareFileName), or a path below the set's folder written with "/"
// between its parts, each part a bare name ("photos/2024/a.jpg"). So no
// "..", ".", empty part, root, drive or backslash: nothing that leaves the
// folder.
bool IsNameBelowFolder(std::string_view name);

// Such a name as this system writes a path relative to the set's folder
// (with backslashes on Windows).
std::string NativeRelativePath(std::string_view name);

}  // namespace tavrin
