// Finding blocks of a recovery set anywhere in a file, as they are when a
// piece was renamed, or bytes were inserted into it or lost from it: a CRC-32
// over a window rolled along the data (rolling_crc32.h) picks the offsets
// where a sought block may start, and the block's MD5 confirms it. Internal
// to the recovery code.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "ops/checksums/md5.h"
#include "ops/files/file_streams.h"
#include "ops/recovery/rolling_crc32.h"

namespace tavrin {

struct SoughtBlock {
    Md5Digest md5{};  // of the block padded with zeros to the block size
    std::uint32_t crc = 0;
    std::uint32_t size = 0;  // of its data: the block size, less for a file's last
    // The sought block that follows it in its file, if it is sought too;
    // where one is found, the next is looked for right after it first.
    std::size_t next = SIZE_MAX;
};

// Every block sought, looked up by CRC.
class SoughtBlocks {
  public:
    SoughtBlocks(std::size_t blockSize, std::vector<SoughtBlock> blocks);

    std::size_t BlockSize() const { return blockSize_; }
    std::size_t Count() const { return blocks_.size(); }
    const SoughtBlock& operator[](std::size_t i) const { return blocks_[i]; }
    const RollingCrc32& Rolling() const { return rolling_; }
    // Cheap and mostly false: whether a block may have the register.
    bool MayHave(std::uint32_t reg) const {
        return (filter_[(reg >> kFilterShift) >> 6] >> ((reg >> kFilterShift) & 63)) & 1;
    }
    // The blocks (indexes) whose register it is, as a range of pairs.
    std::pair<const std::pair<std::uint32_t, std::size_t>*,
              const std::pair<std::uint32_t, std::size_t>*>
    WithRegister(std::uint32_t reg) const;
    // The blocks shorter than the block size (files' last blocks), the
    // shortest first.
    const std::vector<std::size_t>& Short() const { return short_; }

  private:
    static constexpr int kFilterShift = 12;  // a bit for each 4,096 registers

    std::size_t blockSize_;
    std::vector<SoughtBlock> blocks_;
    RollingCrc32 rolling_;
    std::vector<std::uint64_t> filter_;
    std::vector<std::pair<std::uint32_t, std::size_t>> byRegister_;  // sorted
    std::vector<std::size_t> short_;
};

// A byte range of a file: [first, end).
struct ByteRange {
    std::int64_t first = 0;
    std::int64_t end = 0;
};

struct BlockHit {
    std::size_t block = 0;  // among the sought
    std::int64_t offset = 0;
};

struct SearchContext {
    const SoughtBlocks& sought;
    // Blocks whose MD5s are computed side by side after a find: what the
    // memory allows, at most 8. The search holds (lanes + 1) blocks and a
    // megabyte of the file.
    std::size_t lanes = 1;
    const std::atomic<bool>& stop;    // throws OperationStopped when set
    std::atomic<std::int64_t>& done;  // the bytes searched are added
};

// Searches the ranges of the file (in order, each within the file) for
// the sought blocks; each found once, at the first offset where it is; a
// part that cannot be read ends the search with what was found. A
// block shorter than the block size is found where it is followed by zeros,
// where it ends a range that ends the file, or right after the block before
// it in its file.
std::vector<BlockHit> SearchFile(const InputFile& file, const std::vector<ByteRange>& ranges,
                                 const SearchContext& context);

}  // namespace tavrin
