// The recovery data of another tool's numbered set (numbered_set_finder.cpp's
// ground): recovery files beside its pieces that describe nothing but
// them, whatever program wrote them ("par2 create data.bin.par2
// data.bin.0*", or a numbered split of ours). Recovery files describing
// anything else are left alone: never read for blocks, never a reason to
// write. Given among the paths, or alone, they stand for the set of the
// pieces they describe.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "ops/sets/chosen_pieces.h"
#include "ops/sets/numbered_keys.h"

namespace tavrin {

struct NumberedRecovery {
    SetKey key;                      // the set whose pieces they describe
    std::vector<std::string> files;  // those of their stem, the first given first
};

// When the recovery files among the paths (and no file of a split of ours)
// describe numbered pieces of one set in their own folder: that set, and
// the recovery files of their stem. None otherwise: they are then none of a
// numbered set's. Only their description is read.
std::optional<NumberedRecovery> NumberedRecoveryOf(const Named& named);

// Gives the set (its pieces placed) its recovery data: the chosen files,
// else those named for the original beside it ("data.bin.par2"), else,
// with a checksum list, the first beside it named otherwise, that describe
// nothing but its pieces.
// With no checksum list of the pieces, the recovery data is the contract,
// and a piece it describes that is not there is one of the set's, lost.
// Returns a refusal when the chosen files describe other files than the
// set's pieces; empty otherwise.
std::string AttachRecovery(SplitSet& set, const SetKey& key,
                           const std::vector<std::string>& chosen);

}  // namespace tavrin
