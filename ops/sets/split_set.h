// The set of one split: its pieces by number, where they lie, and what
// vouches for them. The one idea of "the pieces of a split" that the join,
// the check, the repair and the window's Join list all ask for.
//
// The contract of a set is its manifest when there is one; else the
// recovery data beside its pieces, which carries the checksums of every
// piece it holds; else nothing, and the pieces are only put in order.
// Manifests and recovery files come from anyone, since pieces travel: what
// they name is a piece of this split beside them, never any other file and
// never a place.
//
// Another tool's numbered pieces ("NAME.001", "NAME.part1", GNU split's
// "xaa") are a set by the same rules: in the order of their numbers, a gap
// refused, any one of them standing for all that lie beside it; their
// contract is a checksum list beside them (a ".crc", ".sfv", ".md5",
// "SHA256SUMS", ...) that vouches for them, else the recovery data beside
// them that describes nothing but them, else nothing.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ops/checksums/checksum_list.h"
#include "ops/checksums/manifest.h"
#include "ops/pieces/numbered_name.h"
#include "ops/recovery/recovery_set.h"

namespace tavrin {

enum class SetContract {
    Manifest,      // "<stem>.sha256": every piece and the whole input
    RecoveryData,  // "<stem>.par2" and its volumes, with no manifest
    ChecksumList,  // another tool's list beside its numbered pieces
    None,          // pieces of one split and nothing else
};

// How another tool numbered a set's pieces.
struct NumberedSet {
    NumberedForm form = NumberedForm::Extension;
    std::string key;             // all that precedes the numbers: "data.bin."
    std::size_t firstWidth = 0;  // GNU split's first suffix length
    std::string original;        // the name the pieces propose: "data.bin"; may be empty
};

struct SetPiece {
    std::string name;  // "<n>-<stem>", as the contract lists it
    std::string path;  // where it lies: beside the contract
    // The manifest's line is that of no bytes: recovery data leaves such a
    // piece out, and any loss rebuilds it as it was.
    bool knownEmpty = false;
};

// The recovery data of a set, read once however often it is asked for, and
// only when it is: the set's contract, or a source of lost blocks.
class SetRecovery {
  public:
    // The recovery files of the split (the index first, or the one the user
    // chose), and what they may describe: the pieces of these names in the
    // pieces' folder.
    SetRecovery(std::vector<std::string> files, std::vector<std::string> pieceNames,
                std::string piecesFolder);
    // The recovery files of the split, the index first.
    const std::vector<std::string>& Files() const { return files_; }
    // Reads the set, its recovery blocks too, the first time. Throws
    // OperationError for recovery files that cannot be read, or that
    // describe anything but pieces of the split ("... does not describe the
    // pieces of one split.").
    const RecoverySet& Read() const;
    // Only its description, read from as few files as describe it (Read()'s
    // set where that was read already). Throws as Read().
    const RecoverySet& Describe() const;

  private:
    const RecoverySet& Checked(RecoverySet set, std::optional<RecoverySet>& into) const;

    std::vector<std::string> files_;
    std::vector<std::string> pieceNames_;  // what the recovery data may describe
    std::string piecesFolder_;
    mutable std::optional<RecoverySet> read_;
    mutable std::optional<RecoverySet> described_;
};

struct SplitSet {
    std::string folder;  // where the pieces and the contract lie
    std::string stem;
    SetContract contract = SetContract::None;
    std::optional<Manifest> manifest;
    // The contract's pieces in join order; with no contract, those given.
    std::vector<SetPiece> pieces;
    // Pieces of the split beside the contract that it does not list: a
    // manifest cut short, a line taken out, a piece the recovery data
    // leaves out.
    std::vector<std::string> unlisted;
    // None when no recovery file of the split lies beside its pieces.
    std::shared_ptr<const SetRecovery> recovery;
    // Pieces another tool numbered; none for our own.
    std::optional<NumberedSet> numbered;
    // Files the user gave with the set that are none of its own, or files
    // beside it as large as a lost piece (a piece renamed): read for lost
    // blocks only, with recovery data, never joined as data or written.
    std::vector<std::string> extraSources;
    // The checksum list that is the contract, as it vouches for this set.
    std::optional<ListContract> list;
    // Every checksum list given with the set that vouches for it, the
    // contract first: read, never joined as data.
    std::vector<std::string> lists;
    // The lists beside the set, or given, that vouch for it besides the
    // contract: a join is checked against each of them too, so that no
    // list, a stranger's stronger one included, can vouch alone for what
    // another one denies.
    std::vector<ListContract> otherLists;

    // The manifest's path, or the recovery file the set was found by; empty
    // with no contract.
    std::string contractPath;

    // The pieces' paths in join order.
    std::vector<std::string> PiecePaths() const;
    // The index of the piece of that name; none when the set has none.
    std::optional<std::size_t> PieceNamed(const std::string& name) const;
    // Every checksum list that vouches for the set, the contract first, then
    // otherLists: what each piece and the whole are checked against.
    std::vector<const ListContract*> Lists() const;
};

// The name the original file may be given here: the last part of what the
// manifest's line for the whole input says, else the name the stem was
// made from (for another tool's pieces: the one their names propose,
// "data.bin" of "data.bin.001", else the name their checksum list gives
// the whole); nothing when neither is a plain name a file of this system may
// take (empty, "." or "..", starting with ".", holding a control character,
// and on Windows a drive, ":" or a reserved device name).
std::optional<std::string> OriginalName(const SplitSet& set);

}  // namespace tavrin
