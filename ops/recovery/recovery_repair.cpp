#include "ops/recovery/recovery_repair.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "ops/checksums/crc32.h"
#include "ops/checksums/md5_lanes.h"
#include "ops/files/file_errors.h"
#include "ops/files/file_streams.h"
#include "ops/recovery/block_combiner.h"
#include "ops/recovery/galois16.h"

namespace tavrin {
namespace {

using galois16::Element;

// ---- Scan ----

// Checks one file's blocks where they belong, up to group of them at a
// time (their MD5s are computed side by side); done counts the bytes.
FileScan ScanFile(const RecoverySet& set, const ProtectedFile& file, std::size_t group,
                  std::atomic<std::int64_t>& done, const std::atomic<bool>& stop) {
    FileScan scan;
    const auto blocks = static_cast<std::uint32_t>(file.blocks.size());
    std::optional<InputFile> input;
    try {
        input.emplace(set.PathOf(file));
    } catch (const FileOpenError&) {
        scan.condition = FileCondition::Missing;
        for (std::uint32_t b = 0; b < blocks; ++b) scan.badBlocks.push_back(b);
        done += file.size;
        return scan;
    }
    scan.sizeFound = input->SizeAtOpen();
    const auto blockSize = static_cast<std::size_t>(set.blockSize);
    std::vector<std::uint8_t> buffer(blockSize * group);
    std::vector<const std::uint8_t*> read;
    std::vector<std::uint32_t> readBlocks;
    std::vector<Md5Digest> digests(group);
    bool readable = true;
    for (std::uint32_t first = 0; first < blocks; first += static_cast<std::uint32_t>(group)) {
        if (stop) throw OperationStopped();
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
                    readable = false;  // the rest counts as lost
                }
            }
            done += static_cast<std::int64_t>(size);
            std::memset(block + size, 0, blockSize - size);
            // A block read whole and with the right CRC goes on to its MD5.
            if (readable && got == size && Crc32Of(block, blockSize) == file.blocks[b].crc) {
                read.push_back(block);
                readBlocks.push_back(b);
            } else {
                scan.badBlocks.push_back(b);
            }
        }
        Md5OfEach(read.data(), read.size(), blockSize, digests.data());
        for (std::size_t i = 0; i < read.size(); ++i) {
            if (digests[i] != file.blocks[readBlocks[i]].md5)
                scan.badBlocks.push_back(readBlocks[i]);
        }
        std::sort(scan.badBlocks.begin(), scan.badBlocks.end());
    }
    if (!scan.badBlocks.empty() || scan.sizeFound != file.size) {
        scan.condition = FileCondition::Damaged;
    }
    return scan;
}

// ---- Solving ----

// The inverse of the square matrix (row-major), by Gauss-Jordan
// elimination; none when it has none.
std::optional<std::vector<Element>> Inverse(std::vector<Element> a, std::size_t n) {
    std::vector<Element> inverse(n * n, 0);
    for (std::size_t i = 0; i < n; ++i) inverse[i * n + i] = 1;
    for (std::size_t column = 0; column < n; ++column) {
        std::size_t pivot = column;
        while (pivot < n && a[pivot * n + column] == 0) ++pivot;
        if (pivot == n) return std::nullopt;
        if (pivot != column) {
            for (std::size_t k = 0; k < n; ++k) {
                std::swap(a[pivot * n + k], a[column * n + k]);
                std::swap(inverse[pivot * n + k], inverse[column * n + k]);
            }
        }
        const Element scale = galois16::Inverse(a[column * n + column]);
        for (std::size_t k = 0; k < n; ++k) {
            a[column * n + k] = galois16::Multiply(a[column * n + k], scale);
            inverse[column * n + k] = galois16::Multiply(inverse[column * n + k], scale);
        }
        for (std::size_t row = 0; row < n; ++row) {
            const Element factor = a[row * n + column];
            if (row == column || factor == 0) continue;
            for (std::size_t k = 0; k < n; ++k) {
                a[row * n + k] ^= galois16::Multiply(factor, a[column * n + k]);
                inverse[row * n + k] ^= galois16::Multiply(factor, inverse[column * n + k]);
            }
        }
    }
    return inverse;
}

// Where each block of the set is: its file, and its place in the file.
struct BlockPlace {
    std::size_t file = 0;
    std::uint32_t block = 0;
};

class RepairWork : public CombineWork {
  public:
    RepairWork(const RecoverySet& set, const RecoveryScan& scan,
               const std::vector<std::size_t>& files, RebuiltFileSink& sink, ProgressSink& progress,
               std::size_t passes)
        : set_(set), scan_(scan), files_(files), sink_(sink), tracker_(progress) {
        // Every block lost anywhere is an unknown; the survivors and the
        // recovery blocks are the sources.
        std::vector<std::size_t> rowOfFirst(set.files.size(), 0);
        for (std::size_t f = 0; f < set.files.size(); ++f) {
            const ProtectedFile& file = set.files[f];
            const std::vector<std::uint32_t>& bad = scan.files[f].badBlocks;
            rowOfFirst[f] = lost_.size();
            for (std::uint32_t b = 0; b < file.blocks.size(); ++b) {
                const std::uint32_t global = file.firstBlock + b;
                if (std::binary_search(bad.begin(), bad.end(), b)) {
                    lost_.push_back(global);
                } else {
                    present_.push_back({global, {f, b}});
                }
            }
        }
        // The outputs in the order the files are handed on.
        for (const std::size_t f : files) {
            const std::vector<std::uint32_t>& bad = scan.files[f].badBlocks;
            for (std::size_t i = 0; i < bad.size(); ++i) {
                outputs_.push_back({rowOfFirst[f] + i, {f, bad[i]}});
            }
        }
        // Any m recovery blocks will do; the first m nearly always give a
        // system with a solution, else the next ones are tried.
        const std::size_t m = lost_.size();
        for (std::size_t skip = 0; m > 0 && skip + m <= set.recoveryBlocks.size(); ++skip) {
            exponents_.clear();
            chosen_.clear();
            for (std::size_t j = 0; j < m; ++j) {
                chosen_.push_back(skip + j);
                exponents_.push_back(set.recoveryBlocks[skip + j].exponent);
            }
            std::vector<Element> system(m * m);
            for (std::size_t j = 0; j < m; ++j) {
                for (std::size_t l = 0; l < m; ++l) {
                    system[j * m + l] = galois16::RecoveryFactor(lost_[l], exponents_[j]);
                }
            }
            if (auto inverse = Inverse(std::move(system), m)) {
                inverse_ = std::move(*inverse);
                break;
            }
        }
        if (m > 0 && inverse_.empty()) {
            throw OperationError("The recovery blocks at hand cannot rebuild the lost blocks");
        }
        total_ = static_cast<std::int64_t>(Sources()) * set.blockSize *
                 static_cast<std::int64_t>(passes);
        for (const std::size_t f : files) total_ += set.files[f].size;
        counter_.emplace(progress, total_);
        tracker_.Set(0);
    }

    std::size_t Sources() const { return present_.size() + lost_.size(); }
    std::size_t Outputs() const { return outputs_.size(); }

    void BeginPass(std::size_t first, std::size_t count) override {
        // Each output's factors: for a recovery block its row of the
        // inverse; for a surviving block the sum, over the recovery blocks,
        // of that row times the block's factor in each.
        const std::size_t m = lost_.size();
        passFirst_ = first;
        factors_.assign(count * Sources(), 0);
        for (std::size_t o = 0; o < count; ++o) {
            const Element* row = &inverse_[outputs_[first + o].row * m];
            Element* out = &factors_[o * Sources()];
            for (std::size_t s = 0; s < present_.size(); ++s) {
                const std::uint64_t constantLog = galois16::InputConstantLog(present_[s].global);
                Element sum = 0;
                for (std::size_t j = 0; j < m; ++j) {
                    if (row[j] != 0) {
                        sum ^= galois16::Multiply(
                            row[j], galois16::PowerOfTwo(constantLog * exponents_[j]));
                    }
                }
                out[s] = sum;
            }
            for (std::size_t j = 0; j < m; ++j) out[present_.size() + j] = row[j];
        }
    }

    Element Factor(std::size_t output, std::size_t source) override {
        return factors_[(output - passFirst_) * Sources() + source];
    }

    void ReadSource(std::size_t, std::size_t source, std::uint8_t* block) override {
        const auto blockSize = static_cast<std::size_t>(set_.blockSize);
        std::size_t size = blockSize;
        std::size_t got = 0;
        std::string path;
        if (source < present_.size()) {
            const BlockPlace& place = present_[source].place;
            const ProtectedFile& file = set_.files[place.file];
            path = set_.PathOf(file);
            const std::int64_t offset = static_cast<std::int64_t>(place.block) * set_.blockSize;
            size = static_cast<std::size_t>(
                std::min<std::int64_t>(set_.blockSize, file.size - offset));
            got = Open(path)->ReadAt(offset, block, size);
        } else {
            const RecoveryBlockPlace& place =
                set_.recoveryBlocks[chosen_[source - present_.size()]];
            path = place.path;
            got = Open(path)->ReadAt(place.offset, block, size);
        }
        if (got != size) throw StreamReadError(path, kShrankReason);
        std::memset(block + size, 0, blockSize - size);
    }

    void BatchDone(std::size_t bytes) override { Advance(static_cast<std::int64_t>(bytes)); }

    void TakeOutputs(std::size_t first, std::size_t count,
                     const std::uint8_t* const* blocks) override {
        Emit(first, count, blocks);
    }

    // After the computation: the rest of the files, up to their ends.
    void Finish() { Emit(outputs_.size(), 0, nullptr); }

  private:
    struct Present {
        std::uint32_t global = 0;
        BlockPlace place;
    };
    struct Output {
        std::size_t row = 0;  // among the unknowns
        BlockPlace place;
    };

    // The reading thread and the calling thread both read (positioned
    // reads do not disturb each other) and share the few files kept open:
    // a set may have more files than the system lets a program keep open.
    std::shared_ptr<InputFile> Open(const std::string& path) {
        std::lock_guard lock(openMutex_);
        for (const auto& [name, file] : open_) {
            if (name == path) return file;
        }
        constexpr std::size_t kKeptOpen = 4;
        if (open_.size() == kKeptOpen) open_.erase(open_.begin());
        open_.emplace_back(path, std::make_shared<InputFile>(path));
        return open_.back().second;
    }

    void Advance(std::int64_t bytes) {
        counter_->Advance(bytes);
        tracker_.Set(PercentOf(std::min(counter_->Done(), total_), total_));
        counter_->CheckStop();
    }

    // Hands on the files' bytes in order, as far as the outputs computed so
    // far (those before first + count) reach.
    void Emit(std::size_t first, std::size_t count, const std::uint8_t* const* blocks) {
        const auto blockSize = static_cast<std::size_t>(set_.blockSize);
        while (fileAt_ < files_.size()) {
            const std::size_t f = files_[fileAt_];
            const ProtectedFile& file = set_.files[f];
            if (!begun_) {
                sink_.Begin(f);
                md5_.emplace();
                begun_ = true;
            }
            const std::vector<std::uint32_t>& bad = scan_.files[f].badBlocks;
            for (; blockAt_ < file.blocks.size(); ++blockAt_) {
                const std::int64_t offset = static_cast<std::int64_t>(blockAt_) * set_.blockSize;
                const auto size = static_cast<std::size_t>(
                    std::min<std::int64_t>(set_.blockSize, file.size - offset));
                const char* data = nullptr;
                if (std::binary_search(bad.begin(), bad.end(), blockAt_)) {
                    if (nextOutput_ >= first + count) return;
                    data = reinterpret_cast<const char*>(blocks[nextOutput_ - first]);
                    ++nextOutput_;
                } else {
                    buffer_.resize(blockSize);
                    if (Open(set_.PathOf(file))->ReadAt(offset, buffer_.data(), size) != size) {
                        throw StreamReadError(set_.PathOf(file), kShrankReason);
                    }
                    data = buffer_.data();
                }
                md5_->Update(data, size);
                sink_.Write(data, size);
                Advance(static_cast<std::int64_t>(size));
            }
            if (md5_->Finish() != file.md5) {
                throw OperationError("The rebuilt file does not match its checksum: " +
                                     set_.PathOf(file));
            }
            sink_.Complete(f);
            ++fileAt_;
            blockAt_ = 0;
            begun_ = false;
        }
    }

    const RecoverySet& set_;
    const RecoveryScan& scan_;
    const std::vector<std::size_t>& files_;
    RebuiltFileSink& sink_;
    ProgressTracker tracker_;
    std::optional<ByteCounter> counter_;
    std::int64_t total_ = 0;
    std::vector<std::uint32_t> lost_;  // global block numbers, ascending
    std::vector<Present> present_;
    std::vector<Output> outputs_;
    std::vector<std::uint32_t> exponents_;
    std::vector<std::size_t> chosen_;  // the recovery blocks used, in the set's list
    std::vector<Element> inverse_;
    std::vector<Element> factors_;
    std::size_t passFirst_ = 0;
    std::vector<std::pair<std::string, std::shared_ptr<InputFile>>> open_;  // oldest first
    std::mutex openMutex_;
    // Where the handing on stands.
    std::size_t fileAt_ = 0;
    std::uint32_t blockAt_ = 0;
    bool begun_ = false;
    std::size_t nextOutput_ = 0;
    std::optional<Md5> md5_;
    std::string buffer_;
};

// Writes each rebuilt file to its own new path.
class FileSink : public RebuiltFileSink {
  public:
    explicit FileSink(const std::map<std::size_t, std::string>& paths) : paths_(paths) {}
    void Begin(std::size_t file) override {
        output_ = std::make_unique<OutputFile>(paths_.at(file), OutputFile::Mode::New);
    }
    void Write(const char* data, std::size_t size) override { output_->Write(data, size); }
    void Complete(std::size_t) override {
        output_->Close();
        output_.reset();
    }

  private:
    const std::map<std::size_t, std::string>& paths_;
    std::unique_ptr<OutputFile> output_;
};

}  // namespace

bool RecoveryScan::AllIntact() const {
    return std::all_of(files.begin(), files.end(),
                       [](const FileScan& f) { return f.condition == FileCondition::Intact; });
}

RecoveryScan ScanRecoverySet(const RecoverySet& set, ProgressSink& progress,
                             std::size_t memoryBudget) {
    RecoveryScan scan;
    // Two threads, each with up to 8 blocks in hand.
    const std::size_t group = std::clamp<std::size_t>(
        memoryBudget / 2 / static_cast<std::size_t>(std::max<std::int64_t>(set.blockSize, 1)), 1,
        8);
    scan.files.resize(set.files.size());
    scan.recoveryBlocks = static_cast<std::uint32_t>(set.recoveryBlocks.size());
    std::int64_t total = 0;
    for (const ProtectedFile& file : set.files) total += file.size;

    std::atomic<std::int64_t> done{0};
    std::atomic<bool> stop{false};
    std::atomic<std::size_t> next{0};
    std::atomic<int> running{2};
    std::mutex mutex;
    std::condition_variable finished;
    std::exception_ptr error;
    auto worker = [&] {
        try {
            for (std::size_t f; (f = next++) < set.files.size();) {
                scan.files[f] = ScanFile(set, set.files[f], group, done, stop);
            }
        } catch (...) {
            std::lock_guard lock(mutex);
            if (!error) error = std::current_exception();
            stop = true;
        }
        {
            std::lock_guard lock(mutex);
            --running;
        }
        finished.notify_all();
    };
    std::thread first(worker), second(worker);
    // The progress is told from this thread only, as the window expects.
    ProgressTracker tracker(progress);
    ByteCounter counter(progress, total);
    tracker.Set(0);
    try {
        for (;;) {
            bool over = false;
            {
                std::unique_lock lock(mutex);
                over = finished.wait_for(lock, std::chrono::milliseconds(50),
                                         [&] { return running == 0; });
            }
            counter.Advance(done - counter.Done());
            tracker.Set(PercentOf(counter.Done(), total));
            if (over) break;
            counter.CheckStop();
        }
    } catch (...) {
        stop = true;
        first.join();
        second.join();
        throw;
    }
    first.join();
    second.join();
    if (error) std::rethrow_exception(error);
    for (const FileScan& file : scan.files) {
        scan.lostBlocks += static_cast<std::uint32_t>(file.badBlocks.size());
    }
    return scan;
}

void RebuildFiles(const RecoverySet& set, const RecoveryScan& scan,
                  const std::vector<std::size_t>& files, RebuiltFileSink& sink,
                  ProgressSink& progress, const RepairOptions& options) {
    if (!scan.CanRebuild() || scan.lostBlocks > set.recoveryBlocks.size()) {
        throw OperationError("Cannot rebuild: " + std::to_string(scan.lostBlocks) +
                             " blocks are lost and " + std::to_string(set.recoveryBlocks.size()) +
                             " recovery blocks are at hand, " +
                             std::to_string(scan.BlocksLacking()) + " too few");
    }
    // In the order given, each once.
    std::vector<std::size_t> ordered;
    std::vector<bool> taken(set.files.size(), false);
    for (const std::size_t f : files) {
        if (f >= set.files.size() || scan.files[f].condition == FileCondition::Intact) {
            throw OperationError("Only a missing or damaged file of the set can be rebuilt");
        }
        if (!taken[f]) ordered.push_back(f);
        taken[f] = true;
    }
    CombineShape shape;
    shape.blockSize = static_cast<std::size_t>(set.blockSize);
    shape.memoryBudget = options.memoryBudget;
    // The shape needs the counts, which the work finds; the passes count
    // only for the progress.
    std::size_t outputs = 0;
    for (const std::size_t f : ordered) outputs += scan.files[f].badBlocks.size();
    shape.sources = set.InputBlocks();
    shape.outputs = outputs;
    RepairWork work(set, scan, ordered, sink, progress, PlanCombine(shape).passes);
    shape.sources = work.Sources();
    CombineBlocks(shape, work);
    work.Finish();
}

std::int64_t RebuildBytes(const RecoverySet& set, const RecoveryScan& scan,
                          const std::vector<std::size_t>& files, const RepairOptions& options) {
    CombineShape shape;
    shape.blockSize = static_cast<std::size_t>(set.blockSize);
    shape.memoryBudget = options.memoryBudget;
    shape.sources = set.InputBlocks();
    std::int64_t handedOn = 0;
    std::vector<bool> counted(set.files.size(), false);
    for (const std::size_t f : files) {
        if (f >= set.files.size() || counted[f]) continue;
        counted[f] = true;
        shape.outputs += scan.files[f].badBlocks.size();
        handedOn += set.files[f].size;
    }
    return static_cast<std::int64_t>(shape.sources) * set.blockSize *
               static_cast<std::int64_t>(PlanCombine(shape).passes) +
           handedOn;
}

void RepairFiles(const RecoverySet& set, const RecoveryScan& scan,
                 const std::vector<std::pair<std::size_t, std::string>>& outputs,
                 ProgressSink& progress, const RepairOptions& options) {
    std::map<std::size_t, std::string> paths(outputs.begin(), outputs.end());
    std::vector<std::size_t> files;
    for (const auto& [file, path] : paths) files.push_back(file);
    FileSink sink(paths);
    RebuildFiles(set, scan, files, sink, progress, options);
}

}  // namespace tavrin
