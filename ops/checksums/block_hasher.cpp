#include "ops/checksums/block_hasher.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "ops/checksums/sha256_lanes.h"
#include "ops/checksums/usable_cores.h"

namespace tavrin {
namespace {

// The blocks were just written on another core. Copied into a small buffer
// of the hashing thread's own first, a part at a time, they hash faster
// through the system's stream than read where they are (0.36 s instead of
// 0.41 s for 556 MB, with OpenSSL's SHA instructions): the copy pulls them
// over faster than the hash's own loads do.
constexpr std::size_t kStagingSize = 65536;

// The ring holds this many blocks when pieces are hashed in lanes: enough
// for a few lanes' worth of pieces of a few hundred KB on each thread; with
// one stream, two a thread suffice.
constexpr std::size_t kLaneRingBlocks = 10;

void HashThrough(Sha256& hash, const char* data, std::size_t size, char* staging) {
    while (size > 0) {
        const std::size_t n = std::min(size, kStagingSize);
        std::memcpy(staging, data, n);
        hash.Update(staging, n);
        data += n;
        size -= n;
    }
}

std::size_t RingBlocks(std::size_t threads) {
    if (Sha256Lanes::WidthOf(Sha256EngineInUse()) > 1) return kLaneRingBlocks;
    return std::min(kLaneRingBlocks, 2 + 2 * threads);
}

}  // namespace

template <class Consume>
void BlockHasher::ForEachPart(Position from, Position to, Consume consume) const {
    for (std::uint64_t b = from.block; b <= to.block; ++b) {
        const Block& block = blocks_[b % blockCount_];
        const std::size_t begin = b == from.block ? from.offset : 0;
        const std::size_t end = b == to.block ? to.offset : block.size;
        if (end > begin) consume(block.data + begin, end - begin);
    }
}

// One thread hashing pieces: up to its lanes' width at once, one alone
// where lanes would not pay, or the piece under way when it holds the ring.
class BlockHasher::PieceWorker {
  public:
    explicit PieceWorker(BlockHasher& owner)
        : owner_(owner),
          slots_(lanes_.Width()),
          fewest_(FewestWorthLanes(lanes_.Engine())),
          staging_(std::make_unique<char[]>(kStagingSize)) {}

    void Run() {
        for (;;) {
            const Work work = TakeWork();
            if (work == Work::None) return;
            if (work == Work::Stream) {
                owner_.StreamOpenPiece(staging_.get());
                continue;
            }
            Feed();
            lanes_.Run();
            Collect();
        }
    }

  private:
    enum class Work { None, Stream, Pieces };
    struct Slot {
        std::uint64_t number = 0;
        Position at;  // the next byte to give
        Position end;
    };

    Work TakeWork() {
        const std::size_t width = lanes_.Width();
        const std::size_t busy = lanes_.BusyLanes();
        std::vector<Slot> taken;
        MessagesToTake share;
        {
            std::unique_lock lock(owner_.mutex_);
            const auto nothingLeft = [&] {
                return owner_.closed_ &&
                       owner_.nextPiece_ == owner_.firstPiece_ + owner_.pieces_.size();
            };
            if (busy == 0) {
                owner_.work_.wait(lock, [&] {
                    return owner_.abandon_ || owner_.StreamHasWork() || nothingLeft() ||
                           owner_.ShareFor(0, width, fewest_).count > 0;
                });
            }
            if (owner_.abandon_) return Work::None;
            if (owner_.StreamHasWork()) {
                if (!owner_.stream_) {
                    owner_.stream_.emplace();
                    owner_.streamAt_ = owner_.openStart_;
                }
                owner_.streamBusy_ = true;
                return Work::Stream;
            }
            share = owner_.ShareFor(busy, width, fewest_);
            if (busy == 0 && share.count == 0) return Work::None;
            for (std::size_t i = 0; i < (share.alone ? 1 : share.count); ++i) {
                const Piece& piece = owner_.PieceNumber(owner_.nextPiece_);
                taken.push_back({owner_.nextPiece_++, piece.start, piece.end});
            }
        }
        if (share.alone) {
            HashAlone(taken.front());
            return Work::Pieces;
        }
        std::size_t lane = 0;
        for (const Slot& slot : taken) {
            while (!lanes_.IsFree(lane)) ++lane;
            slots_[lane] = slot;
            lanes_.Start(lane);
        }
        return Work::Pieces;
    }

    void HashAlone(const Slot& slot) {
        Sha256 hash;
        owner_.ForEachPart(slot.at, slot.end, [&](const char* data, std::size_t size) {
            HashThrough(hash, data, size, staging_.get());
        });
        std::string digest = hash.HexDigest();
        std::lock_guard lock(owner_.mutex_);
        owner_.PieceDone(slot.number, std::move(digest));
    }

    // Each lane that has used its bytes gets the piece's part in the next
    // block, or its end.
    void Feed() {
        for (std::size_t lane = 0; lane < lanes_.Width(); ++lane) {
            if (!lanes_.WantsBytes(lane)) continue;
            Slot& slot = slots_[lane];
            for (;;) {
                if (slot.at.block > slot.end.block ||
                    (slot.at.block == slot.end.block && slot.at.offset >= slot.end.offset)) {
                    lanes_.End(lane);
                    break;
                }
                const std::uint64_t b = slot.at.block;
                const Block& block = owner_.blocks_[b % owner_.blockCount_];
                const std::size_t begin = slot.at.offset;
                const std::size_t end = b == slot.end.block ? slot.end.offset : block.size;
                slot.at = b == slot.end.block ? slot.end : Position{b + 1, 0};
                if (end > begin) {
                    lanes_.Give(lane, block.data + begin, end - begin);
                    break;
                }
            }
        }
    }

    void Collect() {
        for (std::size_t lane = 0; lane < lanes_.Width(); ++lane) {
            if (!lanes_.IsDone(lane)) continue;
            std::string digest = lanes_.TakeDigest(lane);
            std::lock_guard lock(owner_.mutex_);
            owner_.PieceDone(slots_[lane].number, std::move(digest));
        }
    }

    BlockHasher& owner_;
    Sha256Lanes lanes_;
    std::vector<Slot> slots_;
    const std::size_t fewest_;
    const std::unique_ptr<char[]> staging_;
};

BlockHasher::BlockHasher(std::size_t blockSize, bool hashWhole)
    : blockSize_(blockSize),
      // More threads than the ring has blocks would find nothing to hash.
      pieceThreads_(std::min(PieceHashThreads(hashWhole), kLaneRingBlocks)),
      blockCount_(RingBlocks(pieceThreads_)),
      memory_(std::make_unique<char[]>(blockCount_ * blockSize)),
      blocks_(blockCount_),
      hashWhole_(hashWhole) {
    for (std::size_t i = 0; i < blockCount_; ++i) blocks_[i].data = memory_.get() + i * blockSize;
    running_ = pieceThreads_ + (hashWhole ? 1 : 0);
    if (hashWhole) threads_.emplace_back([this] { RunWhole(); });
    for (std::size_t i = 0; i < pieceThreads_; ++i) threads_.emplace_back([this] { RunPieces(); });
}

BlockHasher::~BlockHasher() {
    {
        std::lock_guard lock(mutex_);
        closed_ = true;
        abandon_ = true;
    }
    work_.notify_all();
    for (std::thread& thread : threads_) thread.join();
}

BlockHasher::Block& BlockHasher::Take() {
    std::unique_lock lock(mutex_);
    // Block number taken_ goes into the slot that block taken_ - blockCount_
    // had: free once no hash needs that one.
    const auto free = [this] { return error_ || taken_ < FirstNeededBlock() + blockCount_; };
    if (!free()) {
        writerWaits_ = true;
        work_.notify_all();
        doneWith_.wait(lock, free);
        writerWaits_ = false;
    }
    if (error_) std::rethrow_exception(error_);
    Block& block = blocks_[taken_ % blockCount_];
    ++taken_;
    block.size = 0;
    block.pieceEnds.clear();
    return block;
}

void BlockHasher::Hand() {
    {
        std::lock_guard lock(mutex_);
        const std::uint64_t number = handed_;
        const Block& block = blocks_[number % blockCount_];
        for (const std::size_t end : block.pieceEnds) {
            Piece piece;
            piece.start = openStart_;
            piece.end = {number, end};
            // The piece the stream has been hashing is its to finish.
            if (stream_ && pieces_.empty()) {
                piece.streamed = true;
                ++nextPiece_;
            }
            pieces_.push_back(std::move(piece));
            openStart_ = {number, end};
        }
        if (openStart_.block == number && openStart_.offset == block.size) {
            openStart_ = {number + 1, 0};
        }
        handed_ = taken_;
    }
    work_.notify_all();
}

std::vector<std::string> BlockHasher::Finish() {
    std::unique_lock lock(mutex_);
    closed_ = true;
    work_.notify_all();
    doneWith_.wait(lock, [this] { return running_ == 0; });
    if (error_) std::rethrow_exception(error_);
    std::vector<std::string> digests = std::exchange(digests_, {});
    if (hashWhole_) digests.push_back(std::move(wholeDigest_));
    return digests;
}

std::uint64_t BlockHasher::FirstNeededBlock() const {
    std::uint64_t needed;
    if (!pieces_.empty()) {
        const Piece& first = pieces_.front();
        needed = first.streamed ? streamAt_.block : first.start.block;
    } else {
        needed = stream_ ? streamAt_.block : openStart_.block;
    }
    return hashWhole_ ? std::min(needed, wholeDone_) : needed;
}

MessagesToTake BlockHasher::ShareFor(std::size_t busy, std::size_t width,
                                     std::size_t fewest) const {
    // While the ring has room for more, an idle thread waits for enough
    // pieces to fill its lanes.
    return ShareOfPending(firstPiece_ + pieces_.size() - nextPiece_, busy, width, fewest,
                          pieceThreads_, writerWaits_ || closed_);
}

// The writer waits, every piece ended is hashed, and the one under way
// holds the block it waits for: that piece is hashed as it comes.
bool BlockHasher::StreamCanStart() const {
    return !stream_ && writerWaits_ && !closed_ && pieces_.empty() &&
           openStart_.block + blockCount_ <= taken_ && openStart_.block < handed_;
}

bool BlockHasher::StreamHasWork() const {
    if (StreamCanStart()) return true;
    if (!stream_ || streamBusy_) return false;
    const Position target = StreamTarget();
    const bool ended = !pieces_.empty() && pieces_.front().streamed;
    return ended || streamAt_.block < target.block ||
           (streamAt_.block == target.block && streamAt_.offset < target.offset);
}

BlockHasher::Position BlockHasher::StreamTarget() const {
    if (!pieces_.empty() && pieces_.front().streamed) return pieces_.front().end;
    return {handed_, 0};
}

void BlockHasher::StreamOpenPiece(char* staging) {
    Position from;
    Position to;
    bool ended;
    {
        std::lock_guard lock(mutex_);
        from = streamAt_;
        to = StreamTarget();
        ended = !pieces_.empty() && pieces_.front().streamed;
    }
    // Only this thread touches the stream until it is given back.
    ForEachPart(from, to, [&](const char* data, std::size_t size) {
        HashThrough(*stream_, data, size, staging);
    });
    std::string digest = ended ? stream_->HexDigest() : std::string();
    {
        std::lock_guard lock(mutex_);
        streamAt_ = to;
        streamBusy_ = false;
        if (ended) {
            stream_.reset();
            PieceDone(firstPiece_, std::move(digest));
        }
    }
    doneWith_.notify_all();
    work_.notify_all();
}

BlockHasher::Piece& BlockHasher::PieceNumber(std::uint64_t number) {
    return pieces_[static_cast<std::size_t>(number - firstPiece_)];
}

void BlockHasher::PieceDone(std::uint64_t number, std::string digest) {
    Piece& piece = PieceNumber(number);
    piece.done = true;
    piece.digest = std::move(digest);
    // The pieces done from the first on give up their bytes.
    bool freed = false;
    while (!pieces_.empty() && pieces_.front().done) {
        digests_.push_back(std::move(pieces_.front().digest));
        pieces_.pop_front();
        ++firstPiece_;
        freed = true;
    }
    if (freed) {
        doneWith_.notify_all();
        work_.notify_all();
    }
}

void BlockHasher::Failed() {
    {
        std::lock_guard lock(mutex_);
        if (!error_) error_ = std::current_exception();
    }
    doneWith_.notify_all();
}

void BlockHasher::ThreadEnded() {
    {
        std::lock_guard lock(mutex_);
        --running_;
    }
    doneWith_.notify_all();
}

void BlockHasher::RunPieces() {
    try {
        PieceWorker(*this).Run();
    } catch (...) {
        Failed();
    }
    ThreadEnded();
}

void BlockHasher::RunWhole() {
    try {
        const auto staging = std::make_unique<char[]>(kStagingSize);
        Sha256 whole;
        for (;;) {
            const Block* block = nullptr;
            {
                std::unique_lock lock(mutex_);
                work_.wait(lock, [this] { return abandon_ || wholeDone_ < handed_ || closed_; });
                if (abandon_) break;
                if (wholeDone_ == handed_) {
                    wholeDigest_ = whole.HexDigest();
                    break;
                }
                block = &blocks_[wholeDone_ % blockCount_];
            }
            HashThrough(whole, block->data, block->size, staging.get());
            {
                std::lock_guard lock(mutex_);
                ++wholeDone_;
            }
            doneWith_.notify_all();
        }
    } catch (...) {
        Failed();
    }
    ThreadEnded();
}

}  // namespace tavrin
