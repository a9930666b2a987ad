#include "ops/checksums/file_hasher.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <utility>

#include "ops/checksums/sha256.h"
#include "ops/files/file_errors.h"
#include "ops/files/file_streams.h"

namespace tavrin {
namespace {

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

FileHasher::FileHasher(Mode mode, std::int64_t batchBytes)
    : mode_(mode), batchBytes_(batchBytes), thread_([this] { Run(); }) {}

FileHasher::~FileHasher() {
    {
        std::lock_guard lock(mutex_);
        closed_ = true;
        abandon_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

void FileHasher::Add(std::string path, std::int64_t size) {
    {
        std::lock_guard lock(mutex_);
        jobs_.push_back({std::move(path), size});
        waiting_ += std::max<std::int64_t>(size, 0);
        if (waiting_ < batchBytes_) return;
        waiting_ = 0;
    }
    wake_.notify_all();
}

void FileHasher::RethrowError() {
    if (error_) std::rethrow_exception(error_);
}

std::vector<std::string> FileHasher::TakeFinished() {
    std::lock_guard lock(mutex_);
    RethrowError();
    return std::exchange(digests_, {});
}

std::vector<std::string> FileHasher::Finish() {
    std::unique_lock lock(mutex_);
    closed_ = true;
    wake_.notify_all();
    wake_.wait(lock, [this] { return finished_ || error_; });
    RethrowError();
    return std::exchange(digests_, {});
}

void FileHasher::Run() {
    try {
        const auto block = std::make_unique<char[]>(kHashBlockSize);
        std::optional<Sha256> all;
        if (mode_ == Mode::AllFiles) all.emplace();
        for (;;) {
            Job job;
            {
                std::unique_lock lock(mutex_);
                wake_.wait(lock, [this] { return !jobs_.empty() || closed_; });
                if (abandon_) return;
                if (jobs_.empty()) break;
                job = std::move(jobs_.front());
                jobs_.pop_front();
            }
            if (all) {
                HashFile(job.path, job.size, block.get(), *all, abandon_);
            } else {
                Sha256 each;
                HashFile(job.path, job.size, block.get(), each, abandon_);
                std::string digest = each.HexDigest();
                std::lock_guard lock(mutex_);
                digests_.push_back(std::move(digest));
            }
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
