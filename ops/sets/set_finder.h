// From the paths a user gave (a piece, the manifest, a recovery file,
// several of them), the one split's set they name, by one rule for the
// join, the check, the repair and the window's Join list.
//
// A manifest among the paths, or beside a piece among them (a recovery
// file of the split standing for its manifest), is the contract: the
// manifest alone, or one piece, stands for all the pieces it lists;
// otherwise the paths (less the manifest and the recovery files) must be
// exactly those pieces, each once; to be joined or repaired, every one of
// them there (or missing where recovery data beside them may rebuild it)
// and no piece of the split beside the manifest that it does not list. With no manifest, recovery
// files among the paths or beside a piece are the contract by the same
// rule: the pieces they describe, which must be pieces of one split. With
// neither, pieces of one split are put in the order of their numbers, each
// once; pieces of more than one split are refused; any other files are no
// set. A contract is refused when its numbers leave a gap where no piece
// lies, when it is named for another split than the one it describes, and
// (recovery data) when it describes anything but pieces of one split.
//
// Another tool's numbered pieces ("NAME.001", "NAME.part1", GNU split's
// "xaa" where its first pieces lie there; ops/pieces/numbered_name.h) are a
// set by the same rule: one of them stands for all that lie beside it,
// several must be all of them, each once, and they are put in the order of
// their numbers. A checksum list of theirs among the paths, else the
// strongest one beside them that vouches for them, is their contract as a
// manifest is ours: a piece it lists that is missing, a gap in the numbers,
// and a piece there that it does not list are refused. A checksum list is
// never joined as data: among the paths, it is the contract of the set of
// the others, or refused. Recovery files beside them that describe nothing
// but their pieces are their recovery data (with no list, their contract),
// and among the paths, or alone, stand for them (numbered_recovery.h).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ops/sets/split_set.h"

namespace tavrin {

struct SetFinding {
    // The split the paths name; none when they are no split's files, or
    // when they are refused.
    std::optional<SplitSet> set;
    // Why the paths cannot stand for one split, as a notice (two splits, a
    // file that is not one of the contract's pieces, a piece given twice);
    // empty when they can, or are no split's files.
    std::string refusal;
    // The pieces (indexes into set->pieces) that are not there, or are no
    // regular file (a folder, a FIFO under the piece's name): what recovery
    // data may rebuild. With no contract, the gaps in the numbers are not
    // known here (FirstMissingPiece finds them).
    std::vector<std::size_t> missing;
    // Several pieces were given, and these were not among them (indexes).
    std::vector<std::size_t> notGiven;
};

// The set the paths name. Throws ManifestError for a manifest that cannot
// be read (a file named as one, or "<stem>.sha256" beside a piece),
// OperationError for recovery files that cannot be read when they are the
// contract, and FileOpenError, StreamReadError.
SetFinding FindSet(const std::vector<std::string>& paths);

// Why the set found cannot be joined or repaired as it lies, as a notice:
// the first piece that is missing with no recovery data beside it ("Piece
// "<name>" is missing."), or that is there but was left out of several
// given; else a piece of the split beside the contract that it does not
// list. Empty when there is none of these. A check reports them instead.
std::string IncompleteSetRefusal(const SetFinding& finding);

// "Piece "<name>" is not among the files given: give all the pieces, or
// one of them alone."
std::string PieceLeftOutText(std::string_view name);

// Whether the path stands for a set's pieces on its own: the split's
// manifest, or one of its recovery files; a checksum list that vouches for
// numbered pieces, or one of several numbered pieces.
bool StandsForSet(const std::string& path);

// Whether the paths stand for the whole set found, rather than for
// themselves: a manifest or recovery file among them, or numbered pieces
// of another tool's (any one stands for all). Reads nothing but names.
bool StandsForWholeSet(const std::vector<std::string>& paths, const SetFinding& finding);

}  // namespace tavrin
