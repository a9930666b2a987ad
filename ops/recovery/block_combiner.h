// The computation behind both making and using recovery data: blocks that
// are each a sum of factors times source blocks, the sources read once per
// pass in order. Making recovery data sums the input blocks into recovery
// blocks; a repair sums the surviving blocks and recovery blocks into the
// lost ones. Internal to the recovery code.
#pragma once

#include <cstddef>
#include <cstdint>

#include "ops/recovery/galois16.h"

namespace tavrin {

struct CombineShape {
    std::size_t blockSize = 0;  // a multiple of 4
    std::size_t sources = 0;
    std::size_t outputs = 0;
    std::size_t memoryBudget = 0;
    // What the work holds for each output of a pass beside its block (its
    // factors, say), which the budget must cover too.
    std::size_t bytesPerOutput = 0;
};

// How the work is cut to fit the memory budget: sources are read in
// batches of batchBlocks (two batches in memory, one being read while the
// other is computed), and each pass over all sources makes outputsPerPass
// outputs (the last pass the rest).
struct CombinePlan {
    std::size_t batchBlocks = 1;
    std::size_t outputsPerPass = 1;
    std::size_t passes = 1;
};
CombinePlan PlanCombine(const CombineShape& shape);

// What a computation supplies. Calls come from the threads named.
class CombineWork {
  public:
    virtual ~CombineWork() = default;
    // Before each pass, on the calling thread: outputs [first, first + count).
    virtual void BeginPass(std::size_t first, std::size_t count) {
        (void)first;
        (void)count;
    }
    // The factor of the source in the output (of the current pass), on the calling thread.
    virtual galois16::Element Factor(std::size_t output, std::size_t source) = 0;
    // Fills the block (blockSize bytes) with the source, zero-padded; on a
    // reading thread of its own, sources in order, every pass.
    virtual void ReadSource(std::size_t pass, std::size_t source, std::uint8_t* block) = 0;
    // In the first pass only, each source block once, a run of sources
    // first to first + count - 1 at a time, from both computing threads at
    // once, in any order: for checksums.
    virtual void InspectSources(std::size_t first, std::size_t count,
                                const std::uint8_t* const* blocks) {
        (void)first;
        (void)count;
        (void)blocks;
    }
    // After each batch, on the calling thread: the source bytes dealt with.
    // May throw (OperationStopped) to end the computation.
    virtual void BatchDone(std::size_t bytes) { (void)bytes; }
    // At the end of each pass, on the calling thread: the pass's outputs,
    // blocks[i] being output first + i.
    virtual void TakeOutputs(std::size_t first, std::size_t count,
                             const std::uint8_t* const* blocks) = 0;
};

// Runs the computation on two threads beside the reading one; an exception
// from any of the work's calls ends it and comes out here.
void CombineBlocks(const CombineShape& shape, CombineWork& work);

}  // namespace tavrin
