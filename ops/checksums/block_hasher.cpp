#include "ops/checksums/block_hasher.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace tavrin {
namespace {

// The blocks were just written on another core. Copied into a small buffer
// of the hashing thread's own first, a part at a time, they hash faster
// than read where they are (0.36 s instead of 0.41 s for 556 MB, with
// OpenSSL's SHA instructions): the copy pulls them over faster than the
// hash's own loads do.
constexpr std::size_t kStagingSize = 65536;

void HashThrough(Sha256& hash, const char* data, std::size_t size, char* staging) {
    while (size > 0) {
        const std::size_t n = std::min(size, kStagingSize);
        std::memcpy(staging, data, n);
        hash.Update(staging, n);
        data += n;
        size -= n;
    }
}

}  // namespace

BlockHasher::BlockHasher(std::size_t blockSize, bool hashWhole)
    : blockSize_(blockSize), memory_(std::make_unique<char[]>(kBlocks * blockSize)) {
    for (std::size_t i = 0; i < kBlocks; ++i) blocks_[i].data = memory_.get() + i * blockSize;
    const std::size_t readers = hashWhole ? 2 : 1;
    done_.assign(readers, 0);
    running_ = static_cast<int>(readers);
    for (std::size_t reader = 0; reader < readers; ++reader) {
        threads_.emplace_back([this, reader] { Run(reader); });
    }
}

BlockHasher::~BlockHasher() {
    {
        std::lock_guard lock(mutex_);
        closed_ = true;
        abandon_ = true;
    }
    handedOver_.notify_all();
    for (std::thread& thread : threads_) thread.join();
}

void BlockHasher::RethrowError() {
    if (error_) std::rethrow_exception(error_);
}

BlockHasher::Block& BlockHasher::Take() {
    std::unique_lock lock(mutex_);
    // Block number taken_ goes into the slot that block taken_ - kBlocks
    // had: free once every reader is past that one.
    doneWith_.wait(lock, [this] {
        if (error_) return true;
        for (const std::uint64_t done : done_) {
            if (done + kBlocks <= taken_) return false;
        }
        return true;
    });
    RethrowError();
    Block& block = blocks_[taken_ % kBlocks];
    ++taken_;
    block.size = 0;
    block.pieceEnds.clear();
    return block;
}

void BlockHasher::Hand() {
    {
        std::lock_guard lock(mutex_);
        handed_ = taken_;
    }
    handedOver_.notify_all();
}

std::vector<std::string> BlockHasher::Finish() {
    std::unique_lock lock(mutex_);
    closed_ = true;
    handedOver_.notify_all();
    doneWith_.wait(lock, [this] { return running_ == 0; });
    RethrowError();
    std::vector<std::string> digests = std::exchange(digests_, {});
    if (done_.size() > kWholeReader) digests.push_back(std::move(wholeDigest_));
    return digests;
}

void BlockHasher::HashPieces(const Block& block, char* staging) {
    std::size_t at = 0;
    for (const std::size_t end : block.pieceEnds) {
        if (!piece_) piece_.emplace();
        HashThrough(*piece_, block.data + at, end - at, staging);
        digests_.push_back(piece_->HexDigest());
        piece_.reset();
        at = end;
    }
    if (at < block.size) {
        if (!piece_) piece_.emplace();
        HashThrough(*piece_, block.data + at, block.size - at, staging);
    }
}

void BlockHasher::Run(std::size_t reader) {
    try {
        const auto staging = std::make_unique<char[]>(kStagingSize);
        std::optional<Sha256> whole;
        if (reader == kWholeReader) whole.emplace();
        for (;;) {
            const Block* block = nullptr;
            {
                std::unique_lock lock(mutex_);
                handedOver_.wait(lock, [&] { return done_[reader] < handed_ || closed_; });
                if (abandon_) break;
                if (done_[reader] == handed_) {
                    if (whole) wholeDigest_ = whole->HexDigest();
                    break;
                }
                block = &blocks_[done_[reader] % kBlocks];
            }
            if (whole) {
                HashThrough(*whole, block->data, block->size, staging.get());
            } else {
                HashPieces(*block, staging.get());
            }
            {
                std::lock_guard lock(mutex_);
                ++done_[reader];
            }
            doneWith_.notify_all();
        }
    } catch (...) {
        std::lock_guard lock(mutex_);
        if (!error_) error_ = std::current_exception();
    }
    {
        std::lock_guard lock(mutex_);
        --running_;
    }
    doneWith_.notify_all();
}

}  // namespace tavrin
