// SHA-256 of files on a thread of their own, so that a split or a join
// keeps its kernel copy and the hash reads the same bytes a second time,
// from the page cache, beside it.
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

    // batchBytes: the thread is woken only once files of this many bytes
    // (by the sizes given) wait for it, or at Finish, rather than for every
    // file; 0 wakes it for every file. Only for callers that take the
    // digests at Finish.
    explicit FileHasher(Mode mode, std::int64_t batchBytes = 0);
    // Abandons what is left (after an error or a stop) and waits for the thread.
    ~FileHasher();
    FileHasher(const FileHasher&) = delete;
    FileHasher& operator=(const FileHasher&) = delete;

    // Queues the first size bytes of the file (all of it when size < 0). A
    // file that holds fewer is a read error.
    void Add(std::string path, std::int64_t size = -1);
    // The digests (64 lowercase hex digits) finished since the last call, in
    // the order the files were added, without waiting. Rethrows the first
    // error the thread met (FileOpenError, StreamReadError).
    std::vector<std::string> TakeFinished();
    // Waits for every file and returns the digests not taken yet; in
    // AllFiles mode the one digest of all files. Rethrows as TakeFinished.
    std::vector<std::string> Finish();

  private:
    struct Job {
        std::string path;
        std::int64_t size;
    };

    void Run();
    void RethrowError();

    const Mode mode_;
    const std::int64_t batchBytes_;
    std::int64_t waiting_ = 0;  // bytes added since the thread was last woken
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Job> jobs_;
    std::vector<std::string> digests_;
    std::exception_ptr error_;
    bool closed_ = false;    // no more jobs will come
    bool finished_ = false;  // the thread has done every job
    std::atomic<bool> abandon_{false};
    std::thread thread_;
};

}  // namespace tavrin
