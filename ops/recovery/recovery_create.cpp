/*
 * Makes the recovery files for a set of pieces. Each nonempty piece is opened once to identify it
 * by its first 16 KiB; the files are sorted by identity and given consecutive block ranges, and
 * the volumes are planned and their names checked before any block is read. CombineBlocks then
 * drives CreateWork: it reads source blocks, hashing each whole file in the first pass, records
 * each block's MD5 and CRC, and takes the recovery blocks in exponent order, which CreateWork
 * writes into the volumes. The description is built at the first TakeOutputs, so every source must
 * have been read by then; each volume ends with it, and it is written last as the index before all
 * outputs are committed.
 */
#include "ops/recovery/recovery_create.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "ops/checksums/crc32.h"
#include "ops/checksums/md5_lanes.h"
#include "ops/files/file_errors.h"
#include "ops/files/file_streams.h"
#include "ops/files/path_rules.h"
#include "ops/recovery/block_combiner.h"
#include "ops/recovery/galois16.h"
#include "ops/recovery/packets.h"
#include "ops/recovery/recovery_names.h"
#include "ops/recovery/recovery_output.h"
#include "ops/recovery/set_order.h"

namespace tavrin {
namespace {

// One nonempty piece: the input is open only while its blocks are read, and its blocks are
// numbered firstBlock to firstBlock + blocks - 1 across the whole set.
struct SourceFile {
    std::string path;
    std::unique_ptr<InputFile> input;
    packets::FileDescription description;
    Md5 md5;  // of the whole file, fed in order as it is read
    std::uint32_t firstBlock = 0;
    std::uint32_t blocks = 0;
};

// A volume holding the recovery blocks with exponents first to first + count - 1.
struct Volume {
    std::uint32_t first = 0;
    std::uint32_t count = 0;
    std::string path;
};

// The volumes, as RecoveryVolumeCounts cuts them.
std::vector<Volume> PlanVolumes(const std::string& prefix, std::string_view stem,
                                std::uint32_t total, std::uint32_t perVolume) {
    // Volumes take consecutive exponent ranges: counts 1, 2, 4, 3 give firsts 0, 1, 3, 7.
    std::vector<Volume> volumes;
    std::uint32_t first = 0;
    for (const std::uint32_t count : RecoveryVolumeCounts(total, perVolume)) {
        volumes.push_back({first, count, {}});
        first += count;
    }
    // The largest count is found first because every volume's name takes it along with its own
    // first and count.
    std::uint32_t largest = 0;
    for (const Volume& v : volumes) largest = std::max(largest, v.count);
    for (Volume& v : volumes) {
        v.path = prefix + RecoveryVolumeName(stem, v.first, v.count, total, largest);
    }
    return volumes;
}

// Declared ahead because CreateWork reopens pieces with it in later passes.
void OpenUnchanged(SourceFile& file);

// The callbacks CombineBlocks drives: source blocks are numbered across all files in set order,
// output blocks by exponent from 0.
class CreateWork : public CombineWork {
  public:
    CreateWork(std::vector<SourceFile>& files, std::int64_t blockSize, const std::string& creator,
               const std::vector<Volume>& volumes, RecoveryOutputs& outputs, ProgressSink& progress,
               std::int64_t totalBytes)
        : files_(files),
          blockSize_(blockSize),
          creator_(creator),
          volumes_(volumes),
          outputs_(outputs),
          tracker_(progress),
          counter_(progress, totalBytes),
          totalBytes_(totalBytes) {
        // owner_ maps each global block to its file's index: files of 2 and 3 blocks give 0, 0, 1,
        // 1, 1. This holds because firstBlock values are consecutive in files_ order.
        for (std::size_t f = 0; f < files_.size(); ++f) {
            owner_.insert(owner_.end(), files_[f].blocks, f);
        }
        slices_.resize(owner_.size());
        tracker_.Set(0);
    }

    galois16::Element Factor(std::size_t output, std::size_t source) override {
        return galois16::RecoveryFactor(static_cast<std::uint32_t>(source),
                                        static_cast<std::uint32_t>(output));
    }

    void ReadSource(std::size_t pass, std::size_t source, std::uint8_t* block) override {
        SourceFile& file = files_[owner_[source]];
        // One piece open at a time: a split may have more pieces than the
        // system lets a program keep open.
        if (!file.input) OpenUnchanged(file);
        // With 1024-byte blocks, global block 7 of a file starting at block 5 begins at byte 2048;
        // the last block may be short.
        const std::int64_t offset =
            (static_cast<std::int64_t>(source) - file.firstBlock) * blockSize_;
        const auto size = static_cast<std::size_t>(
            std::min<std::int64_t>(blockSize_, file.description.size - offset));
        // A short read means the file shrank after it was opened, so the block would not match the
        // recorded size.
        if (file.input->ReadAt(offset, block, size) != size) {
            throw StreamReadError(file.path, kShrankReason);
        }
        // The tail past the file's end is zeroed so a short last block is hashed and combined at
        // the full block size.
        std::memset(block + size, 0, static_cast<std::size_t>(blockSize_) - size);
        // Only pass 0 feeds the whole-file MD5, since later passes read the same bytes again; the
        // hash is right only if that pass visits each file's blocks in order.
        if (pass == 0) file.md5.Update(block, size);
        // After a file's last block its input is closed; a later pass reopens it through
        // OpenUnchanged, which checks the size again.
        if (source + 1 == file.firstBlock + file.blocks) file.input.reset();
    }

    // Stores the MD5 and CRC-32 of each zero-padded block under its global number, from which
    // Describe takes each file's slice checksums.
    void InspectSources(std::size_t first, std::size_t count,
                        const std::uint8_t* const* blocks) override {
        const auto size = static_cast<std::size_t>(blockSize_);
        std::vector<Md5Digest> digests(count);
        Md5OfEach(blocks, count, size, digests.data());
        for (std::size_t i = 0; i < count; ++i) {
            slices_[first + i] = {digests[i], Crc32Of(blocks[i], size)};
        }
    }

    // Progress counts bytes over all passes, capped at totalBytes_ so it never exceeds 100 %;
    // CheckStop lets a stop request end the work between batches.
    void BatchDone(std::size_t bytes) override {
        counter_.Advance(static_cast<std::int64_t>(bytes));
        tracker_.Set(PercentOf(std::min(counter_.Done(), totalBytes_), totalBytes_));
        counter_.CheckStop();
    }

    // Blocks must arrive in increasing exponent order with no gaps: the block at a volume's first
    // exponent opens its output, and the one ending its range appends the description and closes
    // it.
    void TakeOutputs(std::size_t first, std::size_t count,
                     const std::uint8_t* const* blocks) override {
        // The description needs every file's final MD5 and every block checksum, so it is built
        // before the first slice is written.
        if (description_.empty()) Describe();
        for (std::size_t i = 0; i < count; ++i) {
            const auto exponent = static_cast<std::uint32_t>(first + i);
            const Volume& volume = volumes_[nextVolume_];
            if (exponent == volume.first) current_ = &outputs_.Start(volume.path);
            const auto size = static_cast<std::size_t>(blockSize_);
            // The block data is passed because the packet's MD5 covers the data that follows its
            // header.
            const std::string head = packets::RecoverySliceHead(setId_, exponent, blocks[i], size);
            current_->Write(head.data(), head.size());
            current_->Write(reinterpret_cast<const char*>(blocks[i]), size);
            if (exponent + 1 == volume.first + volume.count) {
                current_->Write(description_.data(), description_.size());
                outputs_.Close();
                current_ = nullptr;
                ++nextVolume_;
            }
        }
    }

    // The packets that describe the set, the creator's last.
    const std::string& Description() {
        if (description_.empty()) Describe();
        return description_;
    }

  private:
    // Builds the description once: main packet, file descriptions, slice checksums in files_
    // order, and the creator's packet.
    void Describe() {
        std::vector<Md5Digest> ids;
        for (SourceFile& file : files_) {
            file.description.md5 = file.md5.Finish();
            // ids follow files_, which is already sorted by SetOrderLess, the order MainBody
            // requires.
            ids.push_back(file.description.id);
        }
        const std::string mainBody = packets::MainBody(static_cast<std::uint64_t>(blockSize_), ids);
        // The set identity is the MD5 of the main body; it goes into every packet's header, the
        // recovery slices included, so it must be fixed before any slice is written.
        setId_ = Md5Of(mainBody.data(), mainBody.size());
        description_ = packets::Packet(setId_, packets::kMainType, mainBody);
        for (const SourceFile& file : files_) {
            description_ += packets::Packet(setId_, packets::kFileDescriptionType,
                                            packets::FileDescriptionBody(file.description));
        }
        // Each file's checksums are the run of slices_ starting at its firstBlock, of its block
        // count.
        for (const SourceFile& file : files_) {
            const std::vector<packets::SliceChecksum> slices(
                slices_.begin() + file.firstBlock, slices_.begin() + file.firstBlock + file.blocks);
            description_ +=
                packets::Packet(setId_, packets::kSliceChecksumsType,
                                packets::SliceChecksumsBody(file.description.id, slices));
        }
        description_ +=
            packets::Packet(setId_, packets::kCreatorType, packets::CreatorBody(creator_));
    }

    std::vector<SourceFile>& files_;
    std::int64_t blockSize_;
    std::string creator_;
    const std::vector<Volume>& volumes_;
    RecoveryOutputs& outputs_;
    ProgressTracker tracker_;
    ByteCounter counter_;
    std::int64_t totalBytes_;
    std::vector<std::size_t> owner_;  // the file of each block
    std::vector<packets::SliceChecksum> slices_;
    Md5Digest setId_{};
    std::string description_;
    // The volume being filled; current_ is its open output, null between volumes.
    std::size_t nextVolume_ = 0;
    OutputFile* current_ = nullptr;
};

// Opens the piece, refusing one whose size is not the size it was given.
void OpenUnchanged(SourceFile& file) {
    file.input = std::make_unique<InputFile>(file.path);
    // Comparing the size at open with the recorded one rejects a piece changed since it was
    // written before any of it is read.
    if (file.input->SizeAtOpen() != static_cast<std::int64_t>(file.description.size)) {
        throw StreamReadError(file.path, "The file's size changed since it was written");
    }
}

}  // namespace

RecoveryCreateOptions CreateOptionsFor(const RecoveryLayout& layout) {
    RecoveryCreateOptions options;
    options.blockSize = layout.blockSize;
    options.recoveryBlocks = layout.recoveryBlocks;
    options.maxFileSize = layout.maxFileSize;
    // A layout whose recovery files cannot fit a piece is written as one volume, ignoring
    // maxFileSize.
    options.oneVolume = !layout.FitsPieces();
    return options;
}

std::vector<std::string> CreateRecoveryFiles(std::string_view folder,
                                             const std::vector<RecoveryPiece>& pieces,
                                             std::string_view stem,
                                             const RecoveryCreateOptions& options,
                                             ProgressSink& progress) {
    const std::int64_t blockSize = options.blockSize;
    // Checked first because the block count of each piece divides by blockSize.
    if (blockSize <= 0 || blockSize % 4 != 0) {
        throw OperationError("The recovery block size should be a positive multiple of 4");
    }
    if (options.recoveryBlocks < 1 || options.recoveryBlocks >= galois16::kOrder) {
        throw OperationError("The number of recovery blocks should be from 1 to " +
                             std::to_string(galois16::kOrder - 1));
    }
    // Names are joined to the folder with one delimiter; an empty folder leaves them relative.
    const std::string prefix = folder.empty() ? std::string() : WithTrailingDelimiter(folder);

    // Open every piece that has data and identify it by its first 16 KiB.
    std::vector<SourceFile> files;
    std::int64_t nameBytes = 0;
    for (const RecoveryPiece& piece : pieces) {
        // Empty pieces still have their names checked, but are skipped since they carry no blocks.
        if (!IsBareFileName(piece.name)) {
            throw OperationError("Not a file name for recovery data: \"" + piece.name + "\"");
        }
        if (piece.size == 0) continue;
        SourceFile file;
        file.path = prefix + piece.name;
        file.description.size = static_cast<std::uint64_t>(piece.size);
        OpenUnchanged(file);
        // At most 16384 bytes are read: a 5000-byte piece is hashed whole.
        std::string first(
            static_cast<std::size_t>(std::min<std::int64_t>(piece.size, packets::kFirstPartSize)),
            '\0');
        if (file.input->ReadAt(0, first.data(), first.size()) != first.size()) {
            throw StreamReadError(file.path, kShrankReason);
        }
        // Closed at once so a split of many pieces never holds more than one open.
        file.input.reset();
        file.description.md5First16k = Md5Of(first.data(), first.size());
        file.description.name = piece.name;
        file.description.id =
            packets::FileIdOf(file.description.md5First16k, file.description.size, piece.name);
        // Rounded up: 2500 bytes in 1024-byte blocks make 3 blocks, the last holding 452 bytes.
        file.blocks = static_cast<std::uint32_t>((piece.size + blockSize - 1) / blockSize);
        nameBytes += static_cast<std::int64_t>(piece.name.size());
        files.push_back(std::move(file));
    }
    if (files.empty()) throw OperationError("There is no data to make recovery data for");
    // Sorting by identity fixes both the main packet's order and the order of blocks in the
    // computation, so block numbers are given only afterwards.
    std::sort(files.begin(), files.end(), [](const SourceFile& a, const SourceFile& b) {
        return SetOrderLess(a.description.id, b.description.id);
    });
    std::uint64_t inputBlocks = 0;
    std::int64_t totalBytes = 0;
    for (SourceFile& file : files) {
        file.firstBlock =
            static_cast<std::uint32_t>(std::min<std::uint64_t>(inputBlocks, UINT32_MAX));
        inputBlocks += file.blocks;
        totalBytes += static_cast<std::int64_t>(file.description.size);
    }
    if (inputBlocks > galois16::kMaxInputBlocks) {
        throw OperationError("Too many blocks for recovery data: " + std::to_string(inputBlocks) +
                             ", at most " + std::to_string(galois16::kMaxInputBlocks));
    }

    // Every recovery file holds the description; the volumes also blocks.
    const std::int64_t description =
        packets::DescriptionSize(files.size(), nameBytes, inputBlocks, options.creator.size());
    std::uint32_t perVolume = options.recoveryBlocks;
    // Each volume holds as many slice packets as fit beside the description, at most the total: a
    // 10 MiB limit, 1 MiB of description and 2 MiB packets give 4.
    if (options.maxFileSize > 0 && !options.oneVolume) {
        const std::int64_t room = options.maxFileSize - description;
        const std::int64_t fit = room / RecoveryPacketBytes(blockSize);
        if (fit < 1) {
            throw OperationError("A recovery file would be larger than " +
                                 std::to_string(options.maxFileSize) + " bytes");
        }
        perVolume = static_cast<std::uint32_t>(std::min<std::int64_t>(fit, perVolume));
    }
    const std::vector<Volume> volumes =
        options.oneVolume
            ? std::vector<Volume>{{0, options.recoveryBlocks,
                                   prefix + RecoveryVolumeName(stem, 0, options.recoveryBlocks,
                                                               options.recoveryBlocks,
                                                               options.recoveryBlocks)}}
            : PlanVolumes(prefix, stem, options.recoveryBlocks, perVolume);
    const std::string indexPath = prefix + RecoveryIndexName(stem);
    // Every name is checked free before any block is read, so a taken name fails before the long
    // work starts.
    RecoveryOutputs::CheckFree(indexPath);
    for (const Volume& volume : volumes) RecoveryOutputs::CheckFree(volume.path);

    CombineShape shape;
    shape.blockSize = static_cast<std::size_t>(blockSize);
    shape.sources = static_cast<std::size_t>(inputBlocks);
    shape.outputs = options.recoveryBlocks;
    shape.memoryBudget = options.memoryBudget;
    const CombinePlan plan = PlanCombine(shape);

    RecoveryOutputs outputs(options.permissions);
    // The progress total counts every block at its full padded size once per pass of the plan.
    CreateWork work(files, blockSize, options.creator, volumes, outputs, progress,
                    static_cast<std::int64_t>(inputBlocks) * blockSize *
                        static_cast<std::int64_t>(plan.passes));
    // CombineBlocks writes and closes every volume through TakeOutputs; the index follows with the
    // same description, and Commit gives all the files their names together.
    CombineBlocks(shape, work);
    OutputFile& index = outputs.Start(indexPath);
    const std::string& packets = work.Description();
    index.Write(packets.data(), packets.size());
    outputs.Close();
    outputs.Commit();
    // The index first, then the volumes in order.
    std::vector<std::string> written{indexPath};
    for (const Volume& volume : volumes) written.push_back(volume.path);
    // Files are reported only after Commit, so a failure leaves none reported.
    for (const std::string& path : written) progress.FileWritten(path);
    return written;
}

}  // namespace tavrin
