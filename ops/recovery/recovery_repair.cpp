#include "ops/recovery/recovery_repair.h"

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "ops/files/file_errors.h"
#include "ops/files/file_streams.h"
#include "ops/recovery/block_combiner.h"
#include "ops/recovery/block_solver.h"
#include "ops/recovery/galois16.h"

namespace tavrin {
namespace {

using galois16::Element;

// The systems of equations tried before a rebuild gives up: nearly every
// choice of recovery blocks gives one with a solution.
constexpr std::size_t kSolveAttempts = 3;
// Below this many element products the factors are made on one thread.
constexpr std::size_t kFactorsOnTwoThreadsFrom = std::size_t{1} << 22;

// A block found by the scan: its place in the set, and where to read it.
struct FoundBlock {
    std::uint32_t global = 0;
    std::size_t place = 0;  // among the scan's places
    std::int64_t offset = 0;
    std::size_t size = 0;
};

std::size_t DataSize(const RecoverySet& set, const ProtectedFile& file, std::uint32_t block) {
    const std::int64_t offset = static_cast<std::int64_t>(block) * set.blockSize;
    return static_cast<std::size_t>(std::min<std::int64_t>(set.blockSize, file.size - offset));
}

// The few files kept open, shared by the reading thread and the calling one
// (positioned reads do not disturb each other): a set may have more files
// than the system lets a program keep open.
class OpenFiles {
  public:
    // Reads exactly size bytes at offset of the file.
    void Read(const std::string& path, std::int64_t offset, void* data, std::size_t size) {
        if (Open(path)->ReadAt(offset, data, size) != size) {
            throw StreamReadError(path, kShrankReason);
        }
    }

  private:
    std::shared_ptr<InputFile> Open(const std::string& path) {
        std::lock_guard lock(mutex_);
        for (const auto& [name, file] : open_) {
            if (name == path) return file;
        }
        constexpr std::size_t kKeptOpen = 4;
        if (open_.size() == kKeptOpen) open_.erase(open_.begin());
        open_.emplace_back(path, std::make_shared<InputFile>(path));
        return open_.back().second;
    }

    std::vector<std::pair<std::string, std::shared_ptr<InputFile>>> open_;  // oldest first
    std::mutex mutex_;
};

// The MD5 of a file's bytes, computed on a thread of its own while the
// calling thread hands the bytes on (a sink that writes and hashes them too):
// the bytes are copied into one of two chunks, and the call waits only while
// both are being hashed.
class Md5Beside {
  public:
    Md5Beside() : thread_([this] { Run(); }) {}
    ~Md5Beside() {
        {
            std::lock_guard lock(mutex_);
            quit_ = true;
        }
        changed_.notify_all();
        thread_.join();
    }
    Md5Beside(const Md5Beside&) = delete;
    Md5Beside& operator=(const Md5Beside&) = delete;

    void Add(const char* data, std::size_t size) {
        while (size > 0) {
            Chunk& chunk = chunks_[next_];
            std::unique_lock lock(mutex_);
            changed_.wait(lock, [&] { return !chunk.full; });
            lock.unlock();
            chunk.size = std::min(size, kChunk);
            std::memcpy(chunk.bytes.get(), data, chunk.size);
            lock.lock();
            chunk.full = true;
            chunk.order = ++given_;
            lock.unlock();
            changed_.notify_all();
            data += chunk.size;
            size -= chunk.size;
            next_ = 1 - next_;
        }
    }

    // The digest of everything added since the last one.
    Md5Digest Finish() {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return hashed_ == given_; });
        return md5_.Finish();
    }

  private:
    static constexpr std::size_t kChunk = std::size_t{1} << 20;
    struct Chunk {
        std::unique_ptr<char[]> bytes{new char[kChunk]};
        std::size_t size = 0;
        std::uint64_t order = 0;
        bool full = false;
    };

    void Run() {
        std::size_t turn = 0;
        for (;;) {
            Chunk& chunk = chunks_[turn];
            std::unique_lock lock(mutex_);
            changed_.wait(lock, [&] { return chunk.full || quit_; });
            if (!chunk.full) return;
            lock.unlock();
            md5_.Update(chunk.bytes.get(), chunk.size);
            lock.lock();
            chunk.full = false;
            hashed_ = chunk.order;
            lock.unlock();
            changed_.notify_all();
            turn = 1 - turn;
        }
    }

    Chunk chunks_[2];
    std::size_t next_ = 0;  // the chunk the next bytes go to
    std::uint64_t given_ = 0;
    std::uint64_t hashed_ = 0;
    bool quit_ = false;
    Md5 md5_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::thread thread_;  // last: it uses the rest
};

class RepairWork : public CombineWork {
  public:
    RepairWork(const RecoverySet& set, const RecoveryScan& scan,
               const std::vector<std::size_t>& files, RebuiltFileSink& sink, ProgressSink& progress)
        : set_(set),
          scan_(scan),
          files_(files),
          sink_(sink),
          progress_(progress),
          tracker_(progress) {
        // Every block found nowhere is an unknown; the blocks found and the
        // recovery blocks are the sources.
        std::vector<std::size_t> rowOfFirst(set.files.size(), 0);
        for (std::size_t f = 0; f < set.files.size(); ++f) {
            const ProtectedFile& file = set.files[f];
            rowOfFirst[f] = lost_.size();
            for (std::uint32_t b = 0; b < file.blocks.size(); ++b) {
                const BlockLocation& at = scan.files[f].blocks[b];
                if (at.Found()) {
                    present_.push_back(
                        {file.firstBlock + b, at.place, at.offset, DataSize(set, file, b)});
                } else {
                    lost_.push_back(file.firstBlock + b);
                }
            }
        }
        // The outputs in the order the files are handed on.
        for (const std::size_t f : files) {
            const std::size_t bad = scan.files[f].badBlocks.size();
            for (std::size_t i = 0; i < bad; ++i) outputs_.push_back(rowOfFirst[f] + i);
        }
    }

    std::size_t Sources() const { return present_.size() + lost_.size(); }
    std::size_t Outputs() const { return outputs_.size(); }
    std::size_t Unknowns() const { return lost_.size(); }
    std::size_t Present() const { return present_.size(); }

    // Solves for the unknowns with the first recovery blocks that allow it.
    void Solve() {
        const std::size_t m = lost_.size();
        for (std::size_t skip = 0;
             m > 0 && skip < kSolveAttempts && skip + m <= set_.recoveryBlocks.size(); ++skip) {
            exponents_.clear();
            chosen_.clear();
            for (std::size_t j = 0; j < m; ++j) {
                chosen_.push_back(skip + j);
                exponents_.push_back(set_.recoveryBlocks[skip + j].exponent);
            }
            // Row j: how each lost block enters the recovery block chosen j-th.
            const auto factor = [&](std::size_t j, std::size_t l) {
                return galois16::RecoveryFactor(lost_[l], exponents_[j]);
            };
            if (std::optional<std::vector<Element>> inverse = InvertMatrix(m, factor)) {
                inverse_ = std::move(*inverse);
                break;
            }
        }
        if (m > 0 && inverse_.empty()) {
            throw OperationError("The recovery blocks at hand cannot rebuild the lost blocks");
        }
        for (const FoundBlock& block : present_) {
            constantLogs_.push_back(galois16::InputConstantLog(block.global));
        }
    }

    // Before the computation: what the progress counts, each source read
    // once a pass and each file's bytes handed on once.
    void Start(std::size_t passes) {
        total_ = Outputs() > 0 ? static_cast<std::int64_t>(Sources()) * set_.blockSize *
                                     static_cast<std::int64_t>(passes)
                               : 0;
        for (const std::size_t f : files_) total_ += set_.files[f].size;
        counter_.emplace(progress_, total_);
        tracker_.Set(0);
    }

    void BeginPass(std::size_t first, std::size_t count) override {
        // Each output's factors: for a recovery block its row of the
        // inverse; for a block found the sum, over the recovery blocks, of
        // that row times the block's factor in each: the rows of the
        // inverse times the rows of those factors.
        const std::size_t m = lost_.size();
        const std::size_t n = present_.size();
        passFirst_ = first;
        factors_.assign(count * Sources(), 0);
        for (std::size_t o = 0; o < count; ++o) {
            std::copy_n(&inverse_[outputs_[first + o] * m], m, &factors_[o * Sources() + n]);
        }
        const auto make = [&](std::size_t from, std::size_t to) {
            std::vector<Element> row(n);
            for (std::size_t j = 0; j < m; ++j) {
                for (std::size_t s = 0; s < n; ++s) {
                    row[s] = galois16::PowerOfTwo(std::uint64_t{constantLogs_[s]} * exponents_[j]);
                }
                for (std::size_t o = from; o < to; ++o) {
                    MultiplyAddElements(inverse_[outputs_[first + o] * m + j], row.data(),
                                        &factors_[o * Sources()], n);
                }
            }
        };
        if (count < 2 || count * m * n < kFactorsOnTwoThreadsFrom) {
            make(0, count);
            return;
        }
        std::thread helper(make, count / 2, count);
        make(0, count / 2);
        helper.join();
    }

    Element Factor(std::size_t output, std::size_t source) override {
        return factors_[(output - passFirst_) * Sources() + source];
    }

    void ReadSource(std::size_t, std::size_t source, std::uint8_t* block) override {
        const auto blockSize = static_cast<std::size_t>(set_.blockSize);
        if (source < present_.size()) {
            const FoundBlock& found = present_[source];
            open_.Read(scan_.places[found.place], found.offset, block, found.size);
            std::memset(block + found.size, 0, blockSize - found.size);
        } else {
            const RecoveryBlockPlace& place =
                set_.recoveryBlocks[chosen_[source - present_.size()]];
            open_.Read(place.path, place.offset, block, blockSize);
        }
    }

    void BatchDone(std::size_t bytes) override { Advance(static_cast<std::int64_t>(bytes)); }

    void TakeOutputs(std::size_t first, std::size_t count,
                     const std::uint8_t* const* blocks) override {
        Emit(first, count, blocks);
    }

    // After the computation: the rest of the files, up to their ends.
    void Finish() { Emit(outputs_.size(), 0, nullptr); }

  private:
    void Advance(std::int64_t bytes) {
        counter_->Advance(bytes);
        tracker_.Set(PercentOf(std::min(counter_->Done(), total_), total_));
        counter_->CheckStop();
    }

    // Hands on the files' bytes in order, as far as the outputs computed so
    // far (those before first + count) reach; the blocks found are read from
    // where they were found.
    void Emit(std::size_t first, std::size_t count, const std::uint8_t* const* blocks) {
        while (fileAt_ < files_.size()) {
            const std::size_t f = files_[fileAt_];
            const ProtectedFile& file = set_.files[f];
            if (!begun_) {
                sink_.Begin(f);
                begun_ = true;
            }
            for (; blockAt_ < file.blocks.size(); ++blockAt_) {
                const std::size_t size = DataSize(set_, file, blockAt_);
                const BlockLocation& at = scan_.files[f].blocks[blockAt_];
                const char* data = nullptr;
                if (!at.Found()) {
                    if (nextOutput_ >= first + count) return;
                    data = reinterpret_cast<const char*>(blocks[nextOutput_ - first]);
                    ++nextOutput_;
                } else {
                    buffer_.resize(size);
                    open_.Read(scan_.places[at.place], at.offset, buffer_.data(), size);
                    data = buffer_.data();
                }
                md5_.Add(data, size);
                sink_.Write(data, size);
                Advance(static_cast<std::int64_t>(size));
            }
            if (md5_.Finish() != file.md5) {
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
    ProgressSink& progress_;
    ProgressTracker tracker_;
    std::optional<ByteCounter> counter_;
    std::int64_t total_ = 0;
    std::vector<std::uint32_t> lost_;  // global block numbers, ascending
    std::vector<FoundBlock> present_;
    std::vector<std::size_t> outputs_;  // their rows among the unknowns
    std::vector<std::uint32_t> exponents_;
    std::vector<std::size_t> chosen_;  // the recovery blocks used, in the set's list
    std::vector<Element> inverse_;
    std::vector<std::uint32_t> constantLogs_;  // of the blocks found
    std::vector<Element> factors_;
    std::size_t passFirst_ = 0;
    OpenFiles open_;
    // Where the handing on stands.
    std::size_t fileAt_ = 0;
    std::uint32_t blockAt_ = 0;
    bool begun_ = false;
    std::size_t nextOutput_ = 0;
    Md5Beside md5_;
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

// The files asked for in the order given, each once; only those not intact.
std::vector<std::size_t> FilesToRebuild(const RecoverySet& set, const RecoveryScan& scan,
                                        const std::vector<std::size_t>& files) {
    std::vector<std::size_t> ordered;
    std::vector<bool> taken(set.files.size(), false);
    for (const std::size_t f : files) {
        if (f >= set.files.size() || scan.files[f].condition == FileCondition::Intact) {
            throw OperationError("Only a missing or damaged file of the set can be rebuilt");
        }
        if (!taken[f]) ordered.push_back(f);
        taken[f] = true;
    }
    return ordered;
}

}  // namespace

void RebuildFiles(const RecoverySet& set, const RecoveryScan& scan,
                  const std::vector<std::size_t>& files, RebuiltFileSink& sink,
                  ProgressSink& progress, const RepairOptions& options) {
    const std::vector<std::size_t> ordered = FilesToRebuild(set, scan, files);
    RepairWork work(set, scan, ordered, sink, progress);
    if (work.Outputs() > 0 && work.Unknowns() > set.recoveryBlocks.size()) {
        throw OperationError(
            "Cannot rebuild: " + std::to_string(work.Unknowns()) + " blocks are lost and " +
            std::to_string(set.recoveryBlocks.size()) + " recovery blocks are at hand, " +
            std::to_string(work.Unknowns() - set.recoveryBlocks.size()) + " too few");
    }
    // Refused before the system is made, whatever the set claims.
    SolveShape solve;
    solve.lost = work.Unknowns();
    solve.present = work.Present();
    solve.outputs = work.Outputs();
    solve.blockSize = static_cast<std::size_t>(set.blockSize);
    solve.memoryBudget = options.memoryBudget;
    if (const std::string refusal = SolveRefusal(solve); !refusal.empty()) {
        throw OperationError(refusal);
    }
    CombineShape shape;
    shape.blockSize = static_cast<std::size_t>(set.blockSize);
    shape.sources = work.Sources();
    shape.outputs = work.Outputs();
    // The inverse is held throughout, each output's factors for its pass.
    const std::size_t solveMemory = SolveMemory(work.Unknowns());
    shape.memoryBudget =
        options.memoryBudget > solveMemory ? options.memoryBudget - solveMemory : 0;
    shape.bytesPerOutput = work.Sources() * sizeof(Element);
    if (work.Outputs() > 0) work.Solve();
    work.Start(PlanCombine(shape).passes);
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
