#include "ops/checksums/file_hasher.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <utility>

#include "ops/checksums/sha256.h"
#include "ops/checksums/sha256_lanes.h"
#include "ops/checksums/usable_cores.h"
#include "ops/files/file_errors.h"
#include "ops/files/file_streams.h"

namespace tavrin {
namespace {

// Each lane reads its file this many bytes at a time: with 8 or 16 lanes a
// thread, the buffers of all of them stay small.
constexpr std::size_t kLaneReadSize = 65536;

// A thread hashing files alone takes up to this many known to be small at
// once, as long as they hold this many bytes together.
constexpr std::uint64_t kMostSmallFilesAtOnce = 256;
constexpr std::int64_t kSmallFilesBytes = std::int64_t{4} << 20;

// Feeds the first size bytes of the file (all when size < 0) to the hash,
// unless abandon is set meanwhile.
void HashFile(const std::string& path, std::int64_t size, char* block, Sha256& hash,
              const std::atomic<bool>& abandon) {
    InputFile input(path);
    std::int64_t done = 0;
    while (size < 0 || done < size) {
        if (abandon) return;
        std::size_t want = kHashBlockSize;
        if (size >= 0) want = static_cast<std::size_t>(std::min<std::int64_t>(size - done, want));
        const std::size_t got = input.ReadSome(block, want);
        if (got == 0) {
            // Shorter than the copy took it to be.
            if (size >= 0) throw StreamReadError(input.Path(), kShrankReason);
            return;
        }
        hash.Update(block, got);
        done += static_cast<std::int64_t>(got);
    }
}

}  // namespace

std::string Sha256OfFile(std::string_view path) {
    const auto block = std::make_unique<char[]>(kHashBlockSize);
    Sha256 hash;
    const std::atomic<bool> never{false};
    HashFile(std::string(path), -1, block.get(), hash, never);
    return hash.HexDigest();
}

// One thread of EachFile mode: files in the lanes of a Sha256Lanes, each
// lane reading its own file; a file alone where lanes would not pay.
class FileHasher::EachWorker {
  public:
    explicit EachWorker(FileHasher& owner)
        : owner_(owner), slots_(lanes_.Width()), fewest_(FewestWorthLanes(lanes_.Engine())) {}

    void Run() {
        while (!owner_.abandon_ && TakeJobs()) {
            Feed();
            lanes_.Run();
            Collect();
        }
    }

  private:
    struct Slot {
        std::uint64_t job = 0;
        std::optional<InputFile> file;
        std::int64_t left = 0;  // bytes still to read; < 0: all there are
        std::unique_ptr<char[]> buffer;
    };

    // Takes what jobs this thread should now, waiting for some while it has
    // none under way; false once there will be none.
    bool TakeJobs() {
        struct Taken {
            std::uint64_t number;
            std::string path;
            std::int64_t size;
        };
        std::vector<Taken> taken;
        const std::size_t width = lanes_.Width();
        const std::size_t busy = lanes_.BusyLanes();
        MessagesToTake share;
        {
            std::unique_lock lock(owner_.mutex_);
            if (busy == 0) {
                owner_.wake_.wait(lock, [&] {
                    return owner_.abandon_ || (owner_.closed_ && owner_.next_ == owner_.added_) ||
                           owner_.ShareFor(0, width, fewest_).count > 0;
                });
                if (owner_.abandon_) return false;
            }
            share = owner_.ShareFor(busy, width, fewest_);
            if (busy == 0 && share.count == 0) return false;
            // Alone, small files known to be small go several at a time:
            // one wait and one lock for each would cost more than hashing.
            std::int64_t bytes = 0;
            const std::uint64_t pending = owner_.visible_ - owner_.next_;
            const std::size_t most =
                share.alone ? static_cast<std::size_t>(std::min<std::uint64_t>(
                                  kMostSmallFilesAtOnce, std::max<std::uint64_t>(
                                                              1, pending / owner_.threads_)))
                            : share.count;
            while (taken.size() < most && owner_.next_ < owner_.visible_) {
                Job& job = owner_.JobNumber(owner_.next_);
                if (share.alone && !taken.empty() &&
                    (job.size < 0 || bytes + job.size > kSmallFilesBytes)) {
                    break;
                }
                bytes += std::max<std::int64_t>(job.size, 0);
                taken.push_back({owner_.next_++, job.path, job.size});
            }
        }
        if (share.alone) {
            for (const Taken& job : taken) HashAlone(job.number, job.path, job.size);
            return true;
        }
        std::size_t lane = 0;
        for (Taken& job : taken) {
            while (!lanes_.IsFree(lane)) ++lane;
            Start(lane, job.number, job.path, job.size);
        }
        return true;
    }

    void Start(std::size_t lane, std::uint64_t number, const std::string& path, std::int64_t size) {
        Slot& slot = slots_[lane];
        try {
            slot.file.emplace(path);
        } catch (...) {
            owner_.Finished(number, {}, std::current_exception());
            return;
        }
        slot.job = number;
        slot.left = size;
        if (!slot.buffer) slot.buffer = std::make_unique<char[]>(kLaneReadSize);
        lanes_.Start(lane);
    }

    // The next part of its file for every lane that has used its last.
    void Feed() {
        for (std::size_t lane = 0; lane < lanes_.Width(); ++lane) {
            if (!lanes_.WantsBytes(lane)) continue;
            Slot& slot = slots_[lane];
            try {
                if (slot.left == 0) {
                    lanes_.End(lane);
                    continue;
                }
                std::size_t want = kLaneReadSize;
                if (slot.left > 0) want = std::min<std::size_t>(want, slot.left);
                const std::size_t got = slot.file->ReadSome(slot.buffer.get(), want);
                if (got == 0) {
                    // Shorter than the copy took it to be.
                    if (slot.left > 0) throw StreamReadError(slot.file->Path(), kShrankReason);
                    lanes_.End(lane);
                    continue;
                }
                if (slot.left > 0) slot.left -= static_cast<std::int64_t>(got);
                lanes_.Give(lane, slot.buffer.get(), got);
            } catch (...) {
                lanes_.Abandon(lane);
                slot.file.reset();
                owner_.Finished(slot.job, {}, std::current_exception());
            }
        }
    }

    void Collect() {
        for (std::size_t lane = 0; lane < lanes_.Width(); ++lane) {
            if (!lanes_.IsDone(lane)) continue;
            slots_[lane].file.reset();
            owner_.Finished(slots_[lane].job, lanes_.TakeDigest(lane), nullptr);
        }
    }

    void HashAlone(std::uint64_t number, const std::string& path, std::int64_t size) {
        if (!block_) block_ = std::make_unique<char[]>(kHashBlockSize);
        try {
            Sha256 hash;
            HashFile(path, size, block_.get(), hash, owner_.abandon_);
            owner_.Finished(number, hash.HexDigest(), nullptr);
        } catch (...) {
            owner_.Finished(number, {}, std::current_exception());
        }
    }

    FileHasher& owner_;
    Sha256Lanes lanes_;
    std::vector<Slot> slots_;
    const std::size_t fewest_;
    std::unique_ptr<char[]> block_;  // for a file hashed alone
};

FileHasher::FileHasher(Mode mode, std::int64_t batchBytes, std::size_t threads)
    : mode_(mode), batchBytes_(batchBytes) {
    if (mode_ == Mode::AllFiles) {
        threads_ = 1;
    } else {
        threads_ = threads > 0 ? threads : UsableCores();
    }
    // AllFiles: its one thread now; EachFile: one more for each file added,
    // up to threads_.
    if (mode_ == Mode::AllFiles) StartThread();
}

void FileHasher::StartThread() {
    ++running_;
    threadPool_.emplace_back([this] { mode_ == Mode::AllFiles ? HashAll() : HashEach(); });
}

FileHasher::~FileHasher() {
    {
        std::lock_guard lock(mutex_);
        closed_ = true;
        abandon_ = true;
    }
    wake_.notify_all();
    for (std::thread& thread : threadPool_) thread.join();
}

void FileHasher::Add(std::string path, std::int64_t size) {
    {
        std::lock_guard lock(mutex_);
        Job& job = jobs_.emplace_back();
        job.path = std::move(path);
        job.size = size;
        ++added_;
        if (mode_ == Mode::EachFile && threadPool_.size() < threads_) StartThread();
        waiting_ += std::max<std::int64_t>(size, 0);
        if (waiting_ < batchBytes_ && !hurry_) return;
        waiting_ = 0;
        visible_ = added_;
    }
    wake_.notify_all();
}

MessagesToTake FileHasher::ShareFor(std::size_t busy, std::size_t width, std::size_t fewest) const {
    // Once someone waits, or no more will come, no one waits to fill lanes.
    return ShareOfPending(visible_ - next_, busy, width, fewest, threads_, hurry_ || closed_);
}

FileHasher::Job& FileHasher::JobNumber(std::uint64_t number) {
    return jobs_[static_cast<std::size_t>(number - first_)];
}

void FileHasher::Finished(std::uint64_t number, std::string digest, std::exception_ptr error) {
    bool awaited = false;
    {
        std::lock_guard lock(mutex_);
        Job& job = JobNumber(number);
        job.done = true;
        job.digest = std::move(digest);
        job.error = std::move(error);
        job.path.clear();
        job.path.shrink_to_fit();
        // Only the caller waits for digests, and only for the next one in
        // order: with many small files, waking it for any other costs more
        // than the hashing.
        awaited = number == first_ || mode_ == Mode::AllFiles;
    }
    if (awaited) done_.notify_all();
}

void FileHasher::ThreadEnded() {
    {
        std::lock_guard lock(mutex_);
        --running_;
    }
    done_.notify_all();
}

bool FileHasher::NextIsReady() const {
    return first_ < next_ && jobs_.front().done;
}

std::string FileHasher::TakeReady() {
    Job job = std::move(jobs_.front());
    jobs_.pop_front();
    ++first_;
    if (job.error) std::rethrow_exception(job.error);
    return std::move(job.digest);
}

std::vector<std::string> FileHasher::TakeFinished() {
    std::lock_guard lock(mutex_);
    if (error_) std::rethrow_exception(error_);
    std::vector<std::string> digests;
    if (mode_ == Mode::AllFiles) return digests;
    // A file's error comes once the digests before it are taken.
    while (NextIsReady() && (digests.empty() || !jobs_.front().error)) {
        digests.push_back(TakeReady());
    }
    return digests;
}

std::string FileHasher::TakeNext() {
    std::unique_lock lock(mutex_);
    // The threads hear of it only when there is something new for them.
    if (!hurry_ || visible_ != added_) {
        hurry_ = true;
        visible_ = added_;
        wake_.notify_all();
    }
    done_.wait(lock, [this] { return NextIsReady() || error_; });
    if (error_) std::rethrow_exception(error_);
    return TakeReady();
}

std::vector<std::string> FileHasher::Finish() {
    std::unique_lock lock(mutex_);
    closed_ = true;
    hurry_ = true;
    visible_ = added_;
    wake_.notify_all();
    done_.wait(lock, [this] { return running_ == 0; });
    if (error_) std::rethrow_exception(error_);
    if (mode_ == Mode::AllFiles) return {std::move(allDigest_)};
    std::vector<std::string> digests;
    while (!jobs_.empty()) digests.push_back(TakeReady());
    return digests;
}

void FileHasher::HashAll() {
    try {
        const auto block = std::make_unique<char[]>(kHashBlockSize);
        Sha256 all;
        for (;;) {
            Job job;
            {
                std::unique_lock lock(mutex_);
                wake_.wait(lock, [this] { return next_ < visible_ || closed_; });
                if (abandon_) break;
                if (next_ == visible_) break;
                job = std::move(jobs_.front());
                jobs_.pop_front();
                ++first_;
                ++next_;
            }
            HashFile(job.path, job.size, block.get(), all, abandon_);
        }
        std::string digest = all.HexDigest();
        std::lock_guard lock(mutex_);
        allDigest_ = std::move(digest);
    } catch (...) {
        std::lock_guard lock(mutex_);
        error_ = std::current_exception();
    }
    ThreadEnded();
}

void FileHasher::HashEach() {
    try {
        EachWorker(*this).Run();
    } catch (...) {
        // Only the lanes' own memory can fail here; the files' errors are
        // each file's own.
        std::lock_guard lock(mutex_);
        if (!error_) error_ = std::current_exception();
    }
    ThreadEnded();
}

}  // namespace tavrin
