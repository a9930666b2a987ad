// SHA-256 of pieces whose bytes are already in memory: the writer fills a
// block, writes it out and hands it over, and a thread of its own hashes it
// beside the writing, so that nothing is read back. The blocks go round a
// small ring, so memory stays the same for any size, and each holds as many
// small pieces as fit, so the threads do not wake each other for every one.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "ops/checksums/sha256.h"

namespace tavrin {

class BlockHasher {
  public:
    // Bytes of the pieces one after another, and where pieces end in them.
    struct Block {
        char* data = nullptr;  // BlockSize() bytes
        std::size_t size = 0;  // how many of them to hash
        // Offsets in [0, size], not decreasing: a piece ends just before
        // each (one repeated is an empty piece). The bytes after the last
        // belong to the piece that goes on in the next block.
        std::vector<std::size_t> pieceEnds;
    };

    // Blocks of blockSize bytes. With hashWhole a second thread hashes all
    // bytes handed over as one, for the whole input's line.
    BlockHasher(std::size_t blockSize, bool hashWhole);
    // Abandons what is left (after an error or a stop) and waits for the threads.
    ~BlockHasher();
    BlockHasher(const BlockHasher&) = delete;
    BlockHasher& operator=(const BlockHasher&) = delete;

    std::size_t BlockSize() const { return blockSize_; }
    // A block to fill, emptied; waits while every other block is still
    // being hashed. One at a time: hand it over before taking the next.
    // Rethrows the first error a thread met.
    Block& Take();
    // The block last taken, filled: hashed from now on, and not to be
    // touched until it is taken again.
    void Hand();
    // Waits for every block handed over; returns one digest (64 lowercase
    // hex digits) for each piece ended, in order, then, with hashWhole, the
    // one of all bytes. Rethrows as Take.
    std::vector<std::string> Finish();

  private:
    // One block being filled, the others being hashed or waiting for it.
    static constexpr std::size_t kBlocks = 3;
    static constexpr std::size_t kPieceReader = 0;
    static constexpr std::size_t kWholeReader = 1;

    void Run(std::size_t reader);
    void HashPieces(const Block& block, char* staging);
    void RethrowError();

    const std::size_t blockSize_;
    const std::unique_ptr<char[]> memory_;
    Block blocks_[kBlocks];
    std::mutex mutex_;
    std::condition_variable handedOver_;  // a block handed over, or no more to come
    std::condition_variable doneWith_;    // a reader is done with a block, or has ended
    std::uint64_t taken_ = 0;             // blocks taken so far
    std::uint64_t handed_ = 0;            // blocks handed over so far
    std::vector<std::uint64_t> done_;     // per reader: the blocks it is done with
    int running_ = 0;                     // readers not ended yet
    bool closed_ = false;                 // no more blocks will come
    bool abandon_ = false;
    std::exception_ptr error_;
    // The piece reader's own until it has ended.
    std::optional<Sha256> piece_;  // the piece under way
    std::vector<std::string> digests_;
    std::string wholeDigest_;  // the whole reader's, once it has ended
    std::vector<std::thread> threads_;
};

}  // namespace tavrin
