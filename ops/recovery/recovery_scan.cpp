// The scan in two rounds, each on two threads while this one tells the
// progress: every block in its place (the MD5s of a group of blocks side by
// side), then the blocks not found there searched for (block_search.h) in
// the files that may hold them.
#include "ops/recovery/recovery_scan.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <thread>

#include "ops/checksums/crc32.h"
#include "ops/checksums/md5_lanes.h"
#include "ops/files/file_errors.h"
#include "ops/files/file_search.h"
#include "ops/files/file_streams.h"
#include "ops/recovery/block_search.h"
#include "ops/recovery/block_solver.h"

namespace tavrin {
namespace {

// What the two rounds share while they run on their threads, and the
// progress this thread tells meanwhile.
struct Shared {
    Shared(ProgressSink& progress, std::int64_t bytes)
        : tracker(progress), counter(progress, bytes), total(bytes) {}
    std::atomic<std::int64_t> done{0};
    std::atomic<bool> stop{false};
    ProgressTracker tracker;
    ByteCounter counter;
    std::int64_t total;
};

// Runs job(0) to job(count - 1) on the threads, while this thread tells
// the progress (of the total bytes, which the jobs add to shared.done) and
// hears a stop; the first exception from a job, or a stop, ends every job.
void RunJobs(std::size_t count, std::size_t threads, const std::function<void(std::size_t)>& job,
             Shared& shared) {
    ProgressTracker& tracker = shared.tracker;
    ByteCounter& counter = shared.counter;
    const std::int64_t total = shared.total;
    std::atomic<std::size_t> next{0};
    std::size_t running = threads;
    std::mutex mutex;
    std::condition_variable finished;
    std::exception_ptr error;
    auto worker = [&] {
        try {
            for (std::size_t i; !shared.stop && (i = next++) < count;) job(i);
        } catch (...) {
            std::lock_guard lock(mutex);
            if (!error) error = std::current_exception();
            shared.stop = true;
        }
        std::lock_guard lock(mutex);
        --running;
        finished.notify_all();
    };
    std::vector<std::thread> workers;
    for (std::size_t t = 0; t < threads; ++t) workers.emplace_back(worker);
    try {
        for (bool over = false; !over;) {
            {
                std::unique_lock lock(mutex);
                over = finished.wait_for(lock, std::chrono::milliseconds(50),
                                         [&] { return running == 0; });
            }
            counter.Advance(std::min(shared.done.load(), total) - counter.Done());
            tracker.Set(PercentOf(counter.Done(), total));
            if (!over) counter.CheckStop();
        }
    } catch (...) {
        shared.stop = true;
        for (std::thread& t : workers) t.join();
        throw;
    }
    for (std::thread& t : workers) t.join();
    if (error) std::rethrow_exception(error);
}

// What the first round learns of one file beside its scan: its identity,
// for passing over the same file under another name.
struct InPlace {
    FileScan scan;
    std::optional<FileIdentity> identity;
};

// Checks one file's blocks where they belong, up to group of them at a
// time (their MD5s computed side by side).
InPlace ScanInPlace(const RecoverySet& set, std::size_t f, std::size_t group, Shared& shared) {
    const ProtectedFile& file = set.files[f];
    InPlace result;
    FileScan& scan = result.scan;
    const auto blocks = static_cast<std::uint32_t>(file.blocks.size());
    scan.blocks.resize(blocks);
    std::optional<InputFile> input;
    try {
        input.emplace(set.PathOf(file));
    } catch (const FileOpenError&) {
        scan.condition = FileCondition::Missing;
        shared.done += file.size;
        return result;
    }
    result.identity = input->Identity();
    scan.sizeFound = input->SizeAtOpen();
    const auto blockSize = static_cast<std::size_t>(set.blockSize);
    std::vector<std::uint8_t> buffer(blockSize * group);
    std::vector<const std::uint8_t*> read;
    std::vector<std::uint32_t> readBlocks;
    std::vector<Md5Digest> digests(group);
    bool readable = true;
    bool allThere = true;
    // Past a group with a block not in place, the rest of the file is left
    // to the search, which finds blocks in place as well as moved ones:
    // data shifted by bytes inserted or lost is read once, not twice.
    std::uint32_t first = 0;
    for (; first < blocks && allThere; first += static_cast<std::uint32_t>(group)) {
        if (shared.stop) throw OperationStopped();
        read.clear();
        readBlocks.clear();
        const std::uint32_t end =
            std::min<std::uint32_t>(blocks, first + static_cast<std::uint32_t>(group));
        for (std::uint32_t b = first; b < end; ++b) {
            const std::int64_t offset = static_cast<std::int64_t>(b) * set.blockSize;
            const auto size =
                static_cast<std::size_t>(std::min<std::int64_t>(set.blockSize, file.size - offset));
            std::uint8_t* block = buffer.data() + (b - first) * blockSize;
            std::size_t got = 0;
            if (readable) {
                try {
                    got = input->ReadAt(offset, block, size);
                } catch (const StreamReadError&) {
                    readable = false;  // the rest counts as not there
                }
            }
            shared.done += static_cast<std::int64_t>(size);
            std::memset(block + size, 0, blockSize - size);
            // A block read whole and with the right CRC goes on to its MD5.
            if (readable && got == size && Crc32Of(block, blockSize) == file.blocks[b].crc) {
                read.push_back(block);
                readBlocks.push_back(b);
            } else {
                allThere = false;
            }
        }
        Md5OfEach(read.data(), read.size(), blockSize, digests.data());
        for (std::size_t i = 0; i < read.size(); ++i) {
            const std::uint32_t b = readBlocks[i];
            if (digests[i] == file.blocks[b].md5) {
                scan.blocks[b] = {f, static_cast<std::int64_t>(b) * set.blockSize};
            } else {
                allThere = false;
            }
        }
    }
    if (first < blocks) shared.done += file.size - static_cast<std::int64_t>(first) * set.blockSize;
    if (!allThere || scan.sizeFound != file.size) scan.condition = FileCondition::Damaged;
    return result;
}

// The parts of a damaged file that its blocks in place do not cover.
std::vector<ByteRange> Gaps(const RecoverySet& set, std::size_t f, const FileScan& scan) {
    std::vector<ByteRange> gaps;
    std::int64_t from = 0;
    for (std::size_t b = 0; b < scan.blocks.size(); ++b) {
        if (!scan.blocks[b].Found()) continue;
        const std::int64_t offset = static_cast<std::int64_t>(b) * set.blockSize;
        if (offset > from) gaps.push_back({from, offset});
        from = std::min(set.files[f].size, offset + set.blockSize);
    }
    if (scan.sizeFound > from) gaps.push_back({from, scan.sizeFound});
    return gaps;
}

// A lost block whose checksums are those of a block found (zeros, repeated
// data) is found where that one is, if that one is no shorter.
void TakeEqualBlocks(const RecoverySet& set, std::vector<FileScan>& files) {
    std::map<std::pair<Md5Digest, std::uint32_t>, std::pair<BlockLocation, std::int64_t>> found;
    const auto sizeOf = [&](std::size_t f, std::size_t b) {
        return std::min(set.blockSize,
                        set.files[f].size - static_cast<std::int64_t>(b) * set.blockSize);
    };
    for (std::size_t f = 0; f < files.size(); ++f) {
        for (std::size_t b = 0; b < files[f].blocks.size(); ++b) {
            const BlockChecksum& sums = set.files[f].blocks[b];
            if (files[f].blocks[b].Found()) {
                found.emplace(std::pair{sums.md5, sums.crc},
                              std::pair{files[f].blocks[b], sizeOf(f, b)});
            }
        }
    }
    for (std::size_t f = 0; f < files.size(); ++f) {
        for (std::size_t b = 0; b < files[f].blocks.size(); ++b) {
            const BlockChecksum& sums = set.files[f].blocks[b];
            const auto same = found.find({sums.md5, sums.crc});
            if (!files[f].blocks[b].Found() && same != found.end() &&
                same->second.second >= sizeOf(f, b)) {
                files[f].blocks[b] = same->second.first;
            }
        }
    }
}

// The blocks found nowhere yet, as a search wants them, and each one's place in the set.
SoughtBlocks Sought(const RecoverySet& set, const std::vector<FileScan>& files,
                    std::vector<std::pair<std::size_t, std::uint32_t>>& owners) {
    std::vector<SoughtBlock> sought;
    for (std::size_t f = 0; f < files.size(); ++f) {
        for (std::uint32_t b = 0; b < files[f].blocks.size(); ++b) {
            if (files[f].blocks[b].Found()) continue;
            // Linked to the one before it when that is sought too.
            if (b > 0 && !owners.empty() && owners.back() == std::pair{f, b - 1}) {
                sought.back().next = sought.size();
            }
            const std::int64_t offset = static_cast<std::int64_t>(b) * set.blockSize;
            const auto size =
                static_cast<std::uint32_t>(std::min(set.blockSize, set.files[f].size - offset));
            sought.push_back({set.files[f].blocks[b].md5, set.files[f].blocks[b].crc, size});
            owners.emplace_back(f, b);
        }
    }
    return SoughtBlocks(static_cast<std::size_t>(set.blockSize), std::move(sought));
}

// One file to search: a place and its ranges.
struct SearchJob {
    std::size_t place = 0;
    std::vector<ByteRange> ranges;
};

// The damaged files' gaps, and the extra files that are none of the set's
// files or recovery files under another name, nor given twice.
std::vector<SearchJob> SearchJobs(const RecoverySet& set, const std::vector<InPlace>& inPlace,
                                  const std::vector<std::string>& places) {
    std::vector<SearchJob> jobs;
    std::set<FileIdentity> known;
    for (std::size_t f = 0; f < inPlace.size(); ++f) {
        if (inPlace[f].identity) known.insert(*inPlace[f].identity);
        if (inPlace[f].scan.condition != FileCondition::Damaged) continue;
        std::vector<ByteRange> gaps = Gaps(set, f, inPlace[f].scan);
        if (!gaps.empty()) jobs.push_back({f, std::move(gaps)});
    }
    for (const std::string& path : set.recoveryFiles) {
        if (const auto identity = IdentityOf(path)) known.insert(*identity);
    }
    for (std::size_t p = inPlace.size(); p < places.size(); ++p) {
        const std::optional<FileIdentity> identity = IdentityOf(places[p]);
        if (!identity || !known.insert(*identity).second) continue;
        jobs.push_back({p, {{0, FileSizeOf(places[p])}}});
    }
    return jobs;
}

// Long ranges cut into parts of a quarter of the budget (64 MiB by default)
// for both threads, each part reaching a block into the next so that a
// block across the cut is whole in the first.
std::vector<SearchJob> CutJobs(const std::vector<SearchJob>& jobs, std::int64_t blockSize,
                               std::size_t memoryBudget) {
    const std::int64_t part = std::max(static_cast<std::int64_t>(memoryBudget / 4), 16 * blockSize);
    std::vector<SearchJob> cut;
    for (const SearchJob& job : jobs) {
        cut.push_back({job.place, {}});
        for (const ByteRange& range : job.ranges) {
            std::int64_t from = range.first;
            for (; range.end - from > part + blockSize; from += part) {
                cut.back().ranges.push_back({from, from + part + blockSize - 1});
                cut.push_back({job.place, {}});
            }
            cut.back().ranges.push_back({from, range.end});
        }
    }
    return cut;
}

// How many threads and lanes a round may have within the budget: each
// thread holds lanes + 1 blocks and a megabyte (for a search) or a group
// of blocks (in place).
std::pair<std::size_t, std::size_t> ThreadsAndLanes(std::size_t budget, std::size_t blockSize,
                                                    std::size_t reserved) {
    const std::size_t perThread = budget / 2;
    const std::size_t blocks = perThread > reserved ? (perThread - reserved) / blockSize : 0;
    if (blocks >= 2) return {2, std::clamp<std::size_t>(blocks - 1, 1, 8)};
    return {1, 1};
}

// The blocks not found in place looked for in the damaged files' gaps and
// in the extra files; where one was found more than once, the first place
// has it.
void SearchElsewhere(const RecoverySet& set, const std::vector<InPlace>& inPlace,
                     std::size_t memoryBudget, Shared& shared, RecoveryScan& scan) {
    std::vector<std::pair<std::size_t, std::uint32_t>> owners;
    const SoughtBlocks sought = Sought(set, scan.files, owners);
    if (sought.Count() == 0) return;
    const std::vector<SearchJob> jobs =
        CutJobs(SearchJobs(set, inPlace, scan.places), set.blockSize, memoryBudget);
    const auto [threads, lanes] =
        ThreadsAndLanes(memoryBudget, sought.BlockSize(), std::size_t{2} << 20);
    std::vector<std::vector<BlockHit>> hits(jobs.size());
    // The damaged files' gaps were counted in the first round already.
    std::atomic<std::int64_t> uncounted{0};
    RunJobs(
        jobs.size(), threads,
        [&](std::size_t j) {
            const bool extra = jobs[j].place >= set.files.size();
            const SearchContext context{sought, lanes, shared.stop,
                                        extra ? shared.done : uncounted};
            std::optional<InputFile> file;
            try {
                file.emplace(scan.places[jobs[j].place]);
            } catch (const FileOpenError&) {
                if (!extra) throw;
                return;  // an extra file that cannot be read holds nothing
            }
            hits[j] = SearchFile(*file, jobs[j].ranges, context);
        },
        shared);
    for (std::size_t j = 0; j < jobs.size(); ++j) {
        for (const BlockHit& hit : hits[j]) {
            const auto [f, b] = owners[hit.block];
            BlockLocation& location = scan.files[f].blocks[b];
            if (!location.Found() ||
                std::pair{jobs[j].place, hit.offset} < std::pair{location.place, location.offset}) {
                location = {jobs[j].place, hit.offset};
            }
        }
    }
}

// The blocks found nowhere and those moved, and whether a rebuild would be refused.
void Tally(const RecoverySet& set, std::size_t memoryBudget, RecoveryScan& scan) {
    for (std::size_t f = 0; f < scan.files.size(); ++f) {
        FileScan& file = scan.files[f];
        for (std::uint32_t b = 0; b < file.blocks.size(); ++b) {
            const BlockLocation& at = file.blocks[b];
            if (!at.Found()) {
                file.badBlocks.push_back(b);
            } else if (at.place != f || at.offset != static_cast<std::int64_t>(b) * set.blockSize) {
                ++file.movedBlocks;
            }
        }
        scan.lostBlocks += static_cast<std::uint32_t>(file.badBlocks.size());
    }
    if (scan.lostBlocks > 0 && scan.lostBlocks <= scan.recoveryBlocks) {
        SolveShape shape;
        shape.lost = scan.lostBlocks;
        shape.present = set.InputBlocks() - scan.lostBlocks;
        shape.outputs = scan.lostBlocks;
        shape.blockSize = static_cast<std::size_t>(set.blockSize);
        shape.memoryBudget = memoryBudget;
        scan.refusal = SolveRefusal(shape);
    }
}

}  // namespace

bool RecoveryScan::AllIntact() const {
    return std::all_of(files.begin(), files.end(),
                       [](const FileScan& f) { return f.condition == FileCondition::Intact; });
}

RecoveryScan ScanRecoverySet(const RecoverySet& set, ProgressSink& progress,
                             std::size_t memoryBudget) {
    ScanOptions options;
    options.memoryBudget = memoryBudget;
    return ScanRecoverySet(set, options, progress);
}

RecoveryScan ScanRecoverySet(const RecoverySet& set, const ScanOptions& options,
                             ProgressSink& progress) {
    RecoveryScan scan;
    const auto blockSize = static_cast<std::size_t>(std::max<std::int64_t>(set.blockSize, 1));
    scan.recoveryBlocks = static_cast<std::uint32_t>(set.recoveryBlocks.size());
    std::int64_t total = 0;
    for (const ProtectedFile& file : set.files) {
        scan.places.push_back(set.PathOf(file));
        total += file.size;
    }
    for (const std::string& path : options.extraFiles) {
        scan.places.push_back(path);
        total += FileSizeOf(path);
    }
    Shared shared(progress, total);
    shared.tracker.Set(0);

    // In place, two files at a time, each with up to 8 blocks in hand.
    const std::size_t group = std::clamp<std::size_t>(options.memoryBudget / 2 / blockSize, 1, 8);
    std::vector<InPlace> inPlace(set.files.size());
    RunJobs(
        set.files.size(), 2,
        [&](std::size_t f) { inPlace[f] = ScanInPlace(set, f, group, shared); }, shared);
    for (InPlace& file : inPlace) scan.files.push_back(file.scan);
    TakeEqualBlocks(set, scan.files);
    SearchElsewhere(set, inPlace, options.memoryBudget, shared, scan);
    shared.counter.Advance(total - shared.counter.Done());
    shared.tracker.Set(100);
    Tally(set, options.memoryBudget, scan);
    return scan;
}

}  // namespace tavrin
