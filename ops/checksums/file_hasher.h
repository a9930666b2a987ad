// SHA-256 of files on threads of their own, so that a split or a join
// keeps its kernel copy and the hash reads the same bytes a second time,
// from the page cache, beside it. Each file on its own is hashed on every
// usable core, several at once on each where the processor has lanes for
// them (Sha256Lanes); all files as one is a single stream on one thread.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <exception>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "ops/checksums/sha256_lanes.h"

namespace tavrin {

// Files are read in blocks of this many bytes: large enough that the hash,
// not the reads, sets the pace.
inline constexpr std::size_t kHashBlockSize = 262144;

// The SHA-256 of a whole file, hashed here and now. Throws FileOpenError
// and StreamReadError.
std::string Sha256OfFile(std::string_view path);

class FileHasher {
  public:
    enum class Mode {
        EachFile,  // one digest for each file
        AllFiles,  // one digest for all files, one after another
    };

    // batchBytes: the threads are woken only once files of this many bytes
    // (by the sizes given) wait for them, or when digests are waited for,
    // rather than for every file; 0 wakes them for every file.
    // threads: in EachFile mode, how many threads hash files at once; 0 for
    // every usable core.
    explicit FileHasher(Mode mode, std::int64_t batchBytes = 0, std::size_t threads = 0);
    // Abandons what is left (after an error or a stop) and waits for the threads.
    ~FileHasher();
    FileHasher(const FileHasher&) = delete;
    FileHasher& operator=(const FileHasher&) = delete;

    // Queues the first size bytes of the file (all of it when size < 0). A
    // file that holds fewer is a read error.
    void Add(std::string path, std::int64_t size = -1);
    // The digests (64 lowercase hex digits) finished since the last call, in
    // the order the files were added, without waiting: those of the files
    // up to the first one not finished. Rethrows the error the next file
    // met (FileOpenError, StreamReadError), in AllFiles mode any error.
    std::vector<std::string> TakeFinished();
    // In EachFile mode: waits for the digest of the next file not taken yet
    // (there must be one) and returns it; rethrows as TakeFinished.
    std::string TakeNext();
    // Waits for every file and returns the digests not taken yet; in
    // AllFiles mode the one digest of all files. Rethrows as TakeFinished.
    std::vector<std::string> Finish();

  private:
    struct Job {
        std::string path;
        std::int64_t size;
        bool done = false;
        std::string digest;
        std::exception_ptr error;
    };
    class EachWorker;

    void StartThread();
    void HashAll();
    void HashEach();
    // What a thread with busy of its lanes in use takes now (under the lock).
    MessagesToTake ShareFor(std::size_t busy, std::size_t width, std::size_t fewest) const;
    // The job with this number, counted from the first one added.
    Job& JobNumber(std::uint64_t number);
    void Finished(std::uint64_t number, std::string digest, std::exception_ptr error);
    void ThreadEnded();
    bool NextIsReady() const;
    std::string TakeReady();

    const Mode mode_;
    const std::int64_t batchBytes_;
    std::size_t threads_;
    std::int64_t waiting_ = 0;  // bytes added since the threads were last woken
    std::mutex mutex_;
    std::condition_variable wake_;  // jobs to take, or no more to come
    std::condition_variable done_;  // a job done, or a thread ended
    // The jobs not taken back yet: number first_ onwards.
    std::deque<Job> jobs_;
    std::uint64_t first_ = 0;
    std::uint64_t added_ = 0;
    std::uint64_t visible_ = 0;  // jobs the threads may take: those numbered below
    std::uint64_t next_ = 0;     // the next job to be taken by a thread
    std::string allDigest_;      // AllFiles: the one digest, once all are hashed
    std::exception_ptr error_;   // AllFiles: the one error
    bool closed_ = false;        // no more jobs will come
    bool hurry_ = false;         // someone waits: take jobs as they come
    std::size_t running_ = 0;    // threads not ended yet
    std::atomic<bool> abandon_{false};
    std::vector<std::thread> threadPool_;
};

}  // namespace tavrin
