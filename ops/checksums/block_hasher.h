// SHA-256 of pieces whose bytes are already in memory: the writer fills a
// block, writes it out and hands it over, and threads of their own hash it
// beside the writing, so that nothing is read back. The blocks go round a
// ring, so memory stays the same for any size, and each holds as many small
// pieces as fit, so the threads do not wake each other for every one.
//
// Pieces are independent: once a piece's last byte is handed over, it is
// hashed on whichever core is free, several at once in the lanes of a
// Sha256Lanes where the processor has them. A piece longer than the ring
// can hold is hashed as it comes, by one stream, so that the writer never
// waits for it to end.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "ops/checksums/sha256.h"
#include "ops/checksums/sha256_lanes.h"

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

    // Blocks of blockSize bytes. With hashWhole another thread hashes all
    // bytes handed over as one, for the whole input's line.
    BlockHasher(std::size_t blockSize, bool hashWhole);
    // Abandons what is left (after an error or a stop) and waits for the threads.
    ~BlockHasher();
    BlockHasher(const BlockHasher&) = delete;
    BlockHasher& operator=(const BlockHasher&) = delete;

    std::size_t BlockSize() const { return blockSize_; }
    // A block to fill, emptied; waits while every other block is still
    // needed by the hashes. One at a time: hand it over before taking the
    // next. Rethrows the first error a thread met.
    Block& Take();
    // The block last taken, filled: hashed from now on, and not to be
    // touched until it is taken again.
    void Hand();
    // Waits for every block handed over; returns one digest (64 lowercase
    // hex digits) for each piece ended, in order, then, with hashWhole, the
    // one of all bytes. Rethrows as Take.
    std::vector<std::string> Finish();

  private:
    // A place in the bytes handed over: block number (counted from the
    // first taken) and offset in it.
    struct Position {
        std::uint64_t block = 0;
        std::size_t offset = 0;
    };
    struct Piece {
        Position start;
        Position end;
        bool streamed = false;  // hashed by the stream as it came
        bool done = false;
        std::string digest;
    };
    class PieceWorker;
    friend class PieceWorker;

    void RunWhole();
    void RunPieces();
    void Failed();
    void ThreadEnded();
    // Under the lock:
    // The first block some hash still needs; those before it may be refilled.
    std::uint64_t FirstNeededBlock() const;
    MessagesToTake ShareFor(std::size_t busy, std::size_t width, std::size_t fewest) const;
    bool StreamCanStart() const;
    bool StreamHasWork() const;
    Piece& PieceNumber(std::uint64_t number);
    void PieceDone(std::uint64_t number, std::string digest);
    // Where the bytes of what was handed over end, up to the piece's end.
    Position StreamTarget() const;
    // Outside the lock, with bytes that stay: the bytes from `from` to `to`,
    // a block's part at a time.
    template <class Consume>
    void ForEachPart(Position from, Position to, Consume consume) const;
    void StreamOpenPiece(char* staging);

    const std::size_t blockSize_;
    const std::size_t pieceThreads_;
    const std::size_t blockCount_;
    const std::unique_ptr<char[]> memory_;
    std::vector<Block> blocks_;
    const bool hashWhole_;
    std::mutex mutex_;
    std::condition_variable work_;      // a block handed over, the writer waits, or no more to come
    std::condition_variable doneWith_;  // some bytes no longer needed, or a thread ended
    std::uint64_t taken_ = 0;           // blocks taken so far
    std::uint64_t handed_ = 0;          // blocks handed over so far
    bool writerWaits_ = false;          // for a block to refill
    bool closed_ = false;               // no more blocks will come
    bool abandon_ = false;
    std::exception_ptr error_;
    std::size_t running_ = 0;  // threads not ended yet
    // The pieces ended and not yet all done: number firstPiece_ onwards.
    std::deque<Piece> pieces_;
    std::uint64_t firstPiece_ = 0;
    std::uint64_t nextPiece_ = 0;       // the next one for a thread to take
    std::vector<std::string> digests_;  // of the pieces before firstPiece_
    Position openStart_;                // of the piece under way
    // The piece under way hashed as it comes, by one thread at a time.
    std::optional<Sha256> stream_;
    Position streamAt_;
    bool streamBusy_ = false;
    // The whole reader's.
    std::uint64_t wholeDone_ = 0;  // blocks hashed
    std::string wholeDigest_;
    std::vector<std::thread> threads_;
};

}  // namespace tavrin
