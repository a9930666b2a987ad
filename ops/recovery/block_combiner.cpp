#include "ops/recovery/block_combiner.h"

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <exception>
#include <memory>
#include <mutex>
#include <new>
#include <thread>
#include <vector>

#include "ops/recovery/region_multiply.h"

namespace tavrin {
namespace {

// Enough sources a batch that each output's memory is read and written
// once for many sources; more would only take memory.
constexpr std::size_t kMaxBatchBlocks = 16;
// The span of a block worked on at once: an output's and a source's spans
// stay in the first-level cache while one adds into the other.
constexpr std::size_t kSpan = 16384;

struct AlignedDelete {
    void operator()(std::uint8_t* p) const { ::operator delete[](p, std::align_val_t{64}); }
};
using Block = std::unique_ptr<std::uint8_t[], AlignedDelete>;

Block NewBlock(std::size_t size) {
    return Block(static_cast<std::uint8_t*>(::operator new[](size, std::align_val_t{64})));
}

// The source blocks of one batch, handed from the reading thread to the computation.
struct Batch {
    std::vector<Block> blocks;
    std::size_t pass = 0;
    std::size_t first = 0;  // the first source
    std::size_t count = 0;
    bool full = false;
};

// Two batches taking turns, and the reading thread that fills them.
class BatchReader {
  public:
    BatchReader(const CombineShape& shape, const CombinePlan& plan, CombineWork& work)
        : shape_(shape), plan_(plan), work_(work) {
        for (Batch& batch : batches_) {
            for (std::size_t i = 0; i < std::min(plan.batchBlocks, shape.sources); ++i) {
                batch.blocks.push_back(NewBlock(shape.blockSize));
            }
        }
        thread_ = std::thread([this] { Run(); });
    }
    ~BatchReader() {
        {
            std::lock_guard lock(mutex_);
            quit_ = true;
        }
        changed_.notify_all();
        thread_.join();
    }

    // The next batch in order; rethrows what the reading threw.
    Batch& Next() {
        Batch& batch = batches_[next_];
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return batch.full || error_; });
        if (!batch.full) std::rethrow_exception(error_);
        return batch;
    }
    // The batch Next() gave is done with.
    void Release() {
        {
            std::lock_guard lock(mutex_);
            batches_[next_].full = false;
        }
        next_ = 1 - next_;
        changed_.notify_all();
    }

  private:
    void Run() {
        try {
            std::size_t turn = 0;
            for (std::size_t pass = 0; pass < plan_.passes; ++pass) {
                for (std::size_t first = 0; first < shape_.sources; first += plan_.batchBlocks) {
                    Batch& batch = batches_[turn];
                    {
                        std::unique_lock lock(mutex_);
                        changed_.wait(lock, [&] { return !batch.full || quit_; });
                        if (quit_) return;
                    }
                    batch.pass = pass;
                    batch.first = first;
                    batch.count = std::min(plan_.batchBlocks, shape_.sources - first);
                    for (std::size_t i = 0; i < batch.count; ++i) {
                        work_.ReadSource(pass, first + i, batch.blocks[i].get());
                    }
                    {
                        std::lock_guard lock(mutex_);
                        batch.full = true;
                    }
                    changed_.notify_all();
                    turn = 1 - turn;
                }
            }
        } catch (...) {
            {
                std::lock_guard lock(mutex_);
                error_ = std::current_exception();
            }
            changed_.notify_all();
        }
    }

    const CombineShape& shape_;
    const CombinePlan& plan_;
    CombineWork& work_;
    Batch batches_[2];
    std::size_t next_ = 0;
    std::mutex mutex_;
    std::condition_variable changed_;
    bool quit_ = false;
    std::exception_ptr error_;
    std::thread thread_;
};

// One thread's share of a batch: its sources to inspect, and its span of
// every output.
void ComputeShare(const Batch& batch, bool inspect, std::size_t share, CombineWork& work,
                  const std::vector<galois16::RegionFactor>& factors,
                  const std::vector<std::uint8_t*>& outputs, std::size_t begin, std::size_t end) {
    if (inspect) {
        // The first thread the first half of the batch, the other the rest.
        const std::size_t half = (batch.count + 1) / 2;
        const std::size_t from = share == 0 ? 0 : half;
        const std::size_t to = share == 0 ? half : batch.count;
        std::vector<const std::uint8_t*> blocks;
        for (std::size_t i = from; i < to; ++i) blocks.push_back(batch.blocks[i].get());
        if (!blocks.empty()) work.InspectSources(batch.first + from, blocks.size(), blocks.data());
    }
    for (std::size_t at = begin; at < end; at += kSpan) {
        const std::size_t size = std::min(kSpan, end - at);
        for (std::size_t o = 0; o < outputs.size(); ++o) {
            for (std::size_t i = 0; i < batch.count; ++i) {
                galois16::MultiplyAddRegion(factors[o * batch.count + i],
                                            batch.blocks[i].get() + at, outputs[o] + at, size);
            }
        }
    }
}

}  // namespace

CombinePlan PlanCombine(const CombineShape& shape) {
    CombinePlan plan;
    const std::size_t block = std::max<std::size_t>(shape.blockSize, 1);
    const std::size_t outputs = std::max<std::size_t>(shape.outputs, 1);
    const std::size_t sources = std::max<std::size_t>(shape.sources, 1);
    // Each output of a pass: its block, the work's bytes for it, and its
    // prepared factors for a batch.
    const std::size_t perOutput =
        block + shape.bytesPerOutput + kMaxBatchBlocks * sizeof(galois16::RegionFactor);
    // Two batches of at least two sources; the rest for outputs, all in one
    // pass if they fit, else in as few passes as they need, of equal size.
    constexpr std::size_t kMinBatch = 2;
    const std::size_t reserved = 2 * kMinBatch * block;
    const std::size_t forOutputs = std::max<std::size_t>(
        shape.memoryBudget > reserved ? (shape.memoryBudget - reserved) / perOutput : 1, 1);
    plan.passes = (outputs + forOutputs - 1) / forOutputs;
    plan.outputsPerPass = (outputs + plan.passes - 1) / plan.passes;
    const std::size_t held = plan.outputsPerPass * perOutput;
    const std::size_t left = shape.memoryBudget > held ? shape.memoryBudget - held : 0;
    plan.batchBlocks = std::clamp<std::size_t>(left / block / 2, 1, kMaxBatchBlocks);
    plan.batchBlocks = std::min(plan.batchBlocks, sources);
    return plan;
}

void CombineBlocks(const CombineShape& shape, CombineWork& work) {
    if (shape.outputs == 0) return;
    const CombinePlan plan = PlanCombine(shape);
    std::vector<Block> outputBlocks;
    for (std::size_t i = 0; i < plan.outputsPerPass; ++i) {
        outputBlocks.push_back(NewBlock(shape.blockSize));
    }
    // The two computing threads split each block at a 64-byte boundary.
    const std::size_t middle = shape.blockSize / 2 / 64 * 64;
    std::vector<galois16::RegionFactor> factors;

    BatchReader reader(shape, plan, work);
    for (std::size_t pass = 0; pass < plan.passes; ++pass) {
        const std::size_t first = pass * plan.outputsPerPass;
        const std::size_t count = std::min(plan.outputsPerPass, shape.outputs - first);
        work.BeginPass(first, count);
        std::vector<std::uint8_t*> outputs;
        for (std::size_t o = 0; o < count; ++o) {
            std::memset(outputBlocks[o].get(), 0, shape.blockSize);
            outputs.push_back(outputBlocks[o].get());
        }
        for (std::size_t done = 0; done < shape.sources;) {
            Batch& batch = reader.Next();
            factors.clear();
            for (std::size_t o = 0; o < count; ++o) {
                for (std::size_t i = 0; i < batch.count; ++i) {
                    factors.push_back(
                        galois16::MakeRegionFactor(work.Factor(first + o, batch.first + i)));
                }
            }
            const bool inspect = pass == 0;
            std::exception_ptr helperError;
            std::thread helper([&] {
                try {
                    ComputeShare(batch, inspect, 1, work, factors, outputs, middle,
                                 shape.blockSize);
                } catch (...) {
                    helperError = std::current_exception();
                }
            });
            try {
                ComputeShare(batch, inspect, 0, work, factors, outputs, 0, middle);
            } catch (...) {
                helper.join();
                throw;
            }
            helper.join();
            if (helperError) std::rethrow_exception(helperError);
            done += batch.count;
            const std::size_t bytes = batch.count * shape.blockSize;
            reader.Release();
            work.BatchDone(bytes);
        }
        std::vector<const std::uint8_t*> results(outputs.begin(), outputs.end());
        work.TakeOutputs(first, count, results.data());
    }
}

}  // namespace tavrin
