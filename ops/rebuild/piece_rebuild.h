// Rebuilding a split's lost pieces from the recovery data beside them: the
// one way the rebuilding join, the repair and the check use it. The set's
// recovery data is read once and its files scanned once; which pieces are
// lost is the contract's word (the manifest's checksums where there is a
// manifest, else the recovery data's own); all of them are rebuilt in one
// computation and handed on one after another, in the order asked for.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ops/base/progress.h"
#include "ops/recovery/recovery_repair.h"
#include "ops/recovery/recovery_set.h"
#include "ops/sets/split_set.h"

namespace tavrin {

// Where rebuilt pieces go, each one's bytes in order from first to last.
class RebuiltPieceSink {
  public:
    virtual ~RebuiltPieceSink() = default;
    virtual void Begin(std::size_t piece) = 0;  // an index into the set's pieces
    virtual void Write(const char* data, std::size_t size) = 0;
    // Every byte was given, and they match the recovery data's checksum
    // (an empty piece the recovery data leaves out is given no bytes).
    virtual void Complete(std::size_t piece) = 0;
};

class PieceRebuild {
  public:
    // Reads the set's recovery data (the set must have some). Throws
    // OperationError for recovery files that cannot be read or describe
    // anything but the set's pieces.
    explicit PieceRebuild(const SplitSet& set);

    const RecoverySet& Recovery() const { return recovery_; }
    // The bytes Scan() reads.
    std::int64_t ScanBytes() const;

    // Before anything but the recovery files is read: none when the
    // recovery blocks at hand may be enough to rebuild these pieces were
    // they all lost, or when files beside the set or given with it may hold
    // their blocks, else the text saying they are not (naming the first).
    std::optional<std::string> RefusalForMissing(const std::vector<std::size_t>& pieces) const;

    // Checks every piece the recovery data holds against it, where it lies,
    // and looks for the blocks not in their place wherever they may be: in
    // the pieces, in the files the user gave with the set, and in files
    // beside it as large as a piece that is not there (a piece renamed).
    // Throws OperationStopped.
    void Scan(ProgressSink& progress);
    // After Scan(): whether the recovery data finds the piece as it
    // describes it (an empty piece it leaves out: whether it is there).
    bool ScanFindsIntact(std::size_t piece) const;
    // After Scan(): the pieces the recovery data finds missing or damaged,
    // in the set's order.
    std::vector<std::size_t> LostToScan() const;

    // After Scan(): the pieces to rebuild (lost by the contract's word), in
    // the order they are to be handed on. Then whether they can be rebuilt,
    // and if not why, naming the first one and what is lacking.
    void Choose(std::vector<std::size_t> pieces);
    const std::vector<std::size_t>& Chosen() const { return chosen_; }
    bool CanRebuild() const;
    // More recovery blocks needed; none when a chosen piece is not held by
    // the recovery data as the contract knows it.
    std::optional<std::uint32_t> Lacking() const;
    // Why they cannot be rebuilt, as the end of a sentence: "it does not
    // hold that piece", "3 recovery blocks are lacking", or why the blocks
    // at hand cannot be solved for.
    std::string Obstacle() const;
    std::string Refusal() const;
    // The work of Rebuild() in bytes, for the progress of whatever holds it.
    std::int64_t RebuildBytes() const;

    // Rebuilds the chosen pieces into the sink, in the order chosen, in one
    // computation. Throws OperationError when they cannot be rebuilt or a
    // rebuilt piece does not match the recovery data; OperationStopped.
    void Rebuild(RebuiltPieceSink& sink, ProgressSink& progress);

  private:
    // The recovery data's file of each of the set's pieces; none for one it
    // does not hold.
    std::optional<std::size_t> FileOf(std::size_t piece) const;
    // The files of the chosen pieces that the recovery data holds.
    std::vector<std::size_t> ChosenFiles() const;
    // Files beside the pieces as large as a piece that is not there.
    std::vector<std::string> RenamedPieceCandidates() const;

    const SplitSet& set_;
    const RecoverySet& recovery_;
    std::vector<std::optional<std::size_t>> fileOf_;
    std::optional<RecoveryScan> scan_;
    std::vector<std::size_t> chosen_;
};

}  // namespace tavrin
