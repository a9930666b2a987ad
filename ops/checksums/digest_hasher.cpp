/*
 * Hashes queued files with a digest of the chosen kind on one background thread while the caller
 * keeps adding files and collecting hex digests. Add pushes jobs under mutex_ and wakes Run. Run
 * pops them in queue order and hashes each into its own Digest (EachFile) or all into one shared
 * Digest (AllFiles), appending hex results to digests_. TakeFinished and Finish hand those back
 * and rethrow any error the thread stored. Finish sets closed_ so Run drains the queue and sets
 * finished_, while the destructor sets abandon_ so Run and HashFile stop early.
 */
#include "ops/checksums/digest_hasher.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <utility>

#include "ops/checksums/file_hasher.h"
#include "ops/files/file_errors.h"
#include "ops/files/file_streams.h"

namespace tavrin {
namespace {

// Feeds the first size bytes of the file (all when size < 0) to the
// digest, unless abandon is set meanwhile.
void HashFile(const std::string& path, std::int64_t size, char* block, Digest& digest,
              const std::atomic<bool>& abandon) {
    InputFile input(path);
    std::int64_t done = 0;
    // With size < 0 the loop ends only when ReadSome returns 0.
    while (size < 0 || done < size) {
        // Checked before each block, so a destructor need not wait for a large file to be read to
        // its end.
        if (abandon) return;
        std::size_t want = kHashBlockSize;
        // Example: size 300000 reads 262144 bytes, then min(37856, 262144) = 37856.
        if (size >= 0) want = static_cast<std::size_t>(std::min<std::int64_t>(size - done, want));
        const std::size_t got = input.ReadSome(block, want);
        if (got == 0) {
            // A file shorter than the size given is an error rather than a short digest; with size
            // < 0, end of file is the normal stop.
            if (size >= 0) throw StreamReadError(input.Path(), kShrankReason);
            return;
        }
        digest.Update(block, got);
        done += static_cast<std::int64_t>(got);
    }
}

}  // namespace

std::string DigestOfFile(DigestKind kind, std::string_view path) {
    const auto block = std::make_unique<char[]>(kHashBlockSize);
    Digest digest(kind);
    // A flag nothing sets, so this hash runs to the end of the file.
    const std::atomic<bool> never{false};
    HashFile(std::string(path), -1, block.get(), digest, never);
    return digest.HexDigest();
}

DigestHasher::DigestHasher(DigestKind kind, Mode mode)
    : kind_(kind), mode_(mode), thread_([this] { Run(); }) {}

DigestHasher::~DigestHasher() {
    {
        std::lock_guard lock(mutex_);
        closed_ = true;
        abandon_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

void DigestHasher::Add(std::string path, std::int64_t size) {
    {
        std::lock_guard lock(mutex_);
        jobs_.push_back({std::move(path), size});
    }
    wake_.notify_all();
}

std::vector<std::string> DigestHasher::TakeFinished() {
    std::lock_guard lock(mutex_);
    // error_ is never cleared, so every later call rethrows it too.
    if (error_) std::rethrow_exception(error_);
    return std::exchange(digests_, {});
}

std::vector<std::string> DigestHasher::Finish() {
    std::unique_lock lock(mutex_);
    closed_ = true;
    wake_.notify_all();
    // Run sets finished_ or error_ under the lock and then notifies, so this wait cannot miss the
    // end.
    wake_.wait(lock, [this] { return finished_ || error_; });
    if (error_) std::rethrow_exception(error_);
    return std::exchange(digests_, {});
}

void DigestHasher::Run() {
    try {
        const auto block = std::make_unique<char[]>(kHashBlockSize);
        std::optional<Digest> all;
        if (mode_ == Mode::AllFiles) all.emplace(kind_);
        for (;;) {
            Job job;
            {
                std::unique_lock lock(mutex_);
                wake_.wait(lock, [this] { return !jobs_.empty() || closed_; });
                // An abandoned run returns without a digest and without notifying; only the
                // destructor waits for it, by join.
                if (abandon_) return;
                if (jobs_.empty()) break;
                job = std::move(jobs_.front());
                jobs_.pop_front();
            }
            if (all) {
                // Each file feeds the same digest in queue order; no digest is produced per file.
                HashFile(job.path, job.size, block.get(), *all, abandon_);
                continue;
            }
            Digest each(kind_);
            HashFile(job.path, job.size, block.get(), each, abandon_);
            std::string digest = each.HexDigest();
            std::lock_guard lock(mutex_);
            digests_.push_back(std::move(digest));
        }
        std::string digest = all ? all->HexDigest() : std::string();
        std::lock_guard lock(mutex_);
        if (all) digests_.push_back(std::move(digest));
        finished_ = true;
    } catch (...) {
        std::lock_guard lock(mutex_);
        error_ = std::current_exception();
    }
    wake_.notify_all();
}

}  // namespace tavrin
