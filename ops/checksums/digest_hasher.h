// Files hashed with a digest of any kind (digest.h) on a thread of its
// own, beside a join's kernel copy, as FileHasher does for SHA-256: the
// checksum lists of other tools are verified the way our manifest is.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "ops/checksums/digest.h"

namespace tavrin {

// The digest of a whole file, hashed here and now. Throws FileOpenError
// and StreamReadError.
std::string DigestOfFile(DigestKind kind, std::string_view path);

class DigestHasher {
  public:
    enum class Mode {
        EachFile,  // one digest for each file
        AllFiles,  // one digest for all files, one after another
    };

    DigestHasher(DigestKind kind, Mode mode);
    // Abandons what is left (after an error or a stop) and waits for the thread.
    ~DigestHasher();
    DigestHasher(const DigestHasher&) = delete;
    DigestHasher& operator=(const DigestHasher&) = delete;

    // Queues the first size bytes of the file. A file that holds fewer is a
    // read error.
    void Add(std::string path, std::int64_t size);
    // The digests finished since the last call, in the order the files were
    // added, without waiting. Rethrows the first error the thread met
    // (FileOpenError, StreamReadError).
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

    const DigestKind kind_;
    const Mode mode_;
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
