// The recovery files lying beside a set's pieces, found by their names
// and, for those named otherwise, by what they describe (the finders of
// our splits and of other tools' numbered sets share it). Only the
// descriptions are read (the index, mostly).
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace tavrin {

// What the folder holds of the split with this stem: its pieces' names in
// number order (those whose text after "<n>-" is tail, when one is given:
// a kept "<piece>.damaged" of a split of a "*.damaged" file is none of
// them), and its recovery files ("<stem>.par2" and its volumes, the index
// first).
struct Beside {
    std::vector<std::string> pieces;
    std::vector<std::string> recoveryFiles;
};

Beside FilesBeside(const std::string& folder, const std::string& stem,
                   const std::string& tail = {});

// Whether the recovery files describe something, and nothing but files in
// the folder whose names isPiece accepts. False for files that cannot be
// read, or are no set at all.
bool DescribesOnly(const std::vector<std::string>& recoveryFiles, const std::string& folder,
                   const std::function<bool(const std::string&)>& isPiece);

// The set of recovery files in the folder, named for a stem other than
// skipStem, that DescribesOnly such pieces, read from its index (or its
// smallest file) within a budget for all of them; of several, the one that
// agrees with most of the pieces as they lie (size, first 16 KiB); none
// when none does.
std::vector<std::string> RecoveryDescribingOnly(
    const std::string& folder, const std::string& skipStem,
    const std::function<bool(const std::string&)>& isPiece);

}  // namespace tavrin
