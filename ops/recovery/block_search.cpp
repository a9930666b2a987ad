#include "ops/recovery/block_search.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>

#include "ops/base/operation_error.h"
#include "ops/checksums/crc32.h"
#include "ops/checksums/md5_lanes.h"
#include "ops/files/file_errors.h"

namespace tavrin {
namespace {

// How far the window rolls between two reads (and stop checks).
constexpr std::size_t kChunk = std::size_t{1} << 20;
constexpr std::size_t kNone = SIZE_MAX;
// Hashing of windows that turn out not to be blocks allowed beyond twice the
// bytes searched.
constexpr std::int64_t kConfirmFloor = std::int64_t{256} << 20;

// A stretch of the file held in memory, read forward.
class FileWindow {
  public:
    FileWindow(const InputFile& file, std::size_t capacity)
        : file_(file), buffer_(new std::uint8_t[capacity]), capacity_(capacity) {}

    // The bytes from at on, as many of the length as the file holds.
    const std::uint8_t* Hold(std::int64_t at, std::size_t length) {
        if (at >= base_ && at + static_cast<std::int64_t>(length) <= End()) return Data(at);
        std::size_t kept = 0;
        if (at >= base_ && at < End()) {
            kept = static_cast<std::size_t>(End() - at);
            std::memmove(buffer_.get(), Data(at), kept);
        }
        base_ = at;
        size_ = kept + file_.ReadAt(at + static_cast<std::int64_t>(kept), buffer_.get() + kept,
                                    capacity_ - kept);
        return buffer_.get();
    }
    std::int64_t End() const { return base_ + static_cast<std::int64_t>(size_); }

  private:
    const std::uint8_t* Data(std::int64_t at) const {
        return buffer_.get() + static_cast<std::size_t>(at - base_);
    }

    const InputFile& file_;
    std::unique_ptr<std::uint8_t[]> buffer_;  // not cleared: only bytes read are looked at
    std::size_t capacity_;
    std::int64_t base_ = 0;
    std::size_t size_ = 0;
};

// The CRC of a block's data padded with zeros to the block size.
std::uint32_t PaddedCrc(const std::uint8_t* data, std::size_t size, std::size_t blockSize) {
    return Crc32ExtendByZeros(Crc32Of(data, size), blockSize - size);
}

Md5Digest PaddedMd5(const std::uint8_t* data, std::size_t size, std::size_t blockSize) {
    Md5 md5;
    md5.Update(data, size);
    static const std::vector<std::uint8_t> zeros(kChunk, 0);
    for (std::size_t left = blockSize - size; left > 0;) {
        const std::size_t n = std::min(left, zeros.size());
        md5.Update(zeros.data(), n);
        left -= n;
    }
    return md5.Finish();
}

class Search {
  public:
    // longestRange: no more of the file is ever held at once.
    Search(const InputFile& file, const SearchContext& context, std::int64_t rangeBytes,
           std::int64_t longestRange)
        : confirmAllowance_(2 * rangeBytes + kConfirmFloor),
          context_(context),
          sought_(context.sought),
          blockSize_(sought_.BlockSize()),
          window_(file, std::min((context.lanes + 1) * blockSize_ + kChunk,
                                 static_cast<std::size_t>(longestRange) + 1)),
          found_(sought_.Count(), false) {}

    void Range(const ByteRange& range, bool endsFile) {
        const auto b = static_cast<std::int64_t>(blockSize_);
        std::int64_t p = range.first;
        bool fresh = true;       // the register is to be computed anew at p
        bool rollFirst = false;  // the window at p - 1 was the last one looked at
        std::uint32_t reg = 0;
        while (p + b <= range.end) {
            if (context_.stop) throw OperationStopped();
            const std::int64_t from = p;
            const auto want = static_cast<std::size_t>(
                std::min<std::int64_t>(range.end - p, b + static_cast<std::int64_t>(kChunk)));
            const std::uint8_t* data = window_.Hold(p, want);
            const std::int64_t last = std::min(window_.End(), range.end) - p - b;
            if (last < 0) break;  // the file is shorter than it was
            std::int64_t i = 0;
            if (fresh) reg = sought_.Rolling().Start(data);
            if (rollFirst) {
                reg = sought_.Rolling().Roll(reg, data[0], data[b]);
                i = 1;
            }
            fresh = rollFirst = false;
            for (;;) {
                if (sought_.MayHave(reg)) {
                    const std::size_t block = Confirm(reg, data + i);
                    if (block != kNone) {
                        p = FollowOn(block, p + i, range.end);
                        fresh = true;
                        break;
                    }
                }
                if (i == last) {
                    p += i;
                    rollFirst = p + b < range.end;
                    if (!rollFirst) p = range.end;
                    break;
                }
                reg = sought_.Rolling().Roll(reg, data[i], data[i + b]);
                ++i;
            }
            context_.done += p - from;
        }
        if (endsFile) ShortAtEnd(range);
    }

    std::vector<BlockHit> Hits() { return std::move(hits_); }

  private:
    // The sought block, not found yet, that the window starting at data is.
    // Windows whose CRC is a sought block's but not their MD5 are rare in
    // anyone's data; a set made to have many costs hashing only up to an
    // allowance, after which such windows are no longer hashed.
    std::size_t Confirm(std::uint32_t reg, const std::uint8_t* data) {
        if (confirmAllowance_ <= 0) return kNone;
        const auto [first, end] = sought_.WithRegister(reg);
        bool hashed = false;
        Md5Digest digest{};
        for (auto entry = first; entry != end; ++entry) {
            if (found_[entry->second]) continue;
            if (!hashed) digest = Md5Of(data, blockSize_);
            hashed = true;
            if (digest == sought_[entry->second].md5) return entry->second;
        }
        if (hashed) confirmAllowance_ -= static_cast<std::int64_t>(blockSize_);
        return kNone;
    }

    void Found(std::size_t block, std::int64_t offset) {
        found_[block] = true;
        hits_.push_back({block, offset});
    }

    // The block was found at offset: the blocks after it in its file are
    // looked for right after it, up to lanes at a time. Returns where the
    // run of blocks found ends.
    std::int64_t FollowOn(std::size_t block, std::int64_t offset, std::int64_t end) {
        Found(block, offset);
        std::int64_t at = offset + sought_[block].size;
        std::vector<std::size_t> run;
        std::vector<const std::uint8_t*> full;
        std::vector<Md5Digest> digests(context_.lanes);
        for (std::size_t next = sought_[block].next; next != kNone;) {
            if (context_.stop) throw OperationStopped();
            // The next blocks in order that fit before the end.
            run.clear();
            std::int64_t length = 0;
            for (std::size_t k = next; k != kNone && run.size() < context_.lanes && !found_[k];
                 k = sought_[k].next) {
                if (at + length + sought_[k].size > end) break;
                run.push_back(k);
                length += sought_[k].size;
            }
            if (run.empty()) break;
            const std::uint8_t* data = window_.Hold(at, static_cast<std::size_t>(length));
            if (window_.End() < at + length) break;
            // Their CRCs first, then the MD5s of those whose CRC holds.
            std::size_t held = 0;
            std::size_t position = 0;
            full.clear();
            for (; held < run.size(); ++held) {
                const SoughtBlock& s = sought_[run[held]];
                if (PaddedCrc(data + position, s.size, blockSize_) != s.crc) break;
                if (s.size == blockSize_) full.push_back(data + position);
                position += s.size;
            }
            Md5OfEach(full.data(), full.size(), blockSize_, digests.data());
            std::size_t confirmed = 0;
            for (position = 0; confirmed < held; ++confirmed) {
                const SoughtBlock& s = sought_[run[confirmed]];
                const Md5Digest md5 = s.size == blockSize_
                                          ? digests[confirmed]
                                          : PaddedMd5(data + position, s.size, blockSize_);
                if (md5 != s.md5) break;
                Found(run[confirmed], at + static_cast<std::int64_t>(position));
                position += s.size;
            }
            at += static_cast<std::int64_t>(position);
            if (confirmed < run.size()) break;
            next = sought_[run.back()].next;
        }
        return at;
    }

    // A file's last block, shorter than the others, at the end of a range
    // that ends the file. The CRC-32s of the range's last bytes are grown
    // from the shortest length sought to the longest, so a set that seeks
    // many short blocks costs one pass over a block, not one a block; their
    // MD5s are computed only where a CRC matches, within the allowance.
    void ShortAtEnd(const ByteRange& range) {
        const std::vector<std::size_t>& shorts = sought_.Short();
        // The range's last bytes for the longest that fits, read once: held
        // again for each length, they would be read again as each grew.
        std::size_t longest = 0;
        for (const std::size_t block : shorts) {
            const std::size_t size = sought_[block].size;
            if (range.end - static_cast<std::int64_t>(size) < range.first) break;
            longest = size;
        }
        if (longest == 0) return;
        const std::uint8_t* tail =
            window_.Hold(range.end - static_cast<std::int64_t>(longest), longest);
        if (window_.End() < range.end) return;
        std::uint32_t suffixCrc = 0;  // of the last suffixSize bytes
        std::size_t suffixSize = 0;
        for (std::size_t i = 0; i < shorts.size();) {
            const std::size_t size = sought_[shorts[i]].size;
            std::size_t group = i;
            bool anyLeft = false;
            for (; group < shorts.size() && sought_[shorts[group]].size == size; ++group) {
                anyLeft = anyLeft || !found_[shorts[group]];
            }
            const std::size_t first = i;
            i = group;
            const std::int64_t at = range.end - static_cast<std::int64_t>(size);
            if (at < range.first) break;  // the longer ones fit no better
            if (!anyLeft) continue;
            const std::uint8_t* data = tail + (longest - size);
            const std::size_t grown = size - suffixSize;
            suffixCrc = Crc32ExtendByZeros(Crc32Of(data, grown), suffixSize) ^ suffixCrc ^
                        Crc32ExtendByZeros(0, suffixSize);
            suffixSize = size;
            const std::uint32_t padded = Crc32ExtendByZeros(suffixCrc, blockSize_ - size);
            std::optional<Md5Digest> md5;
            for (std::size_t k = first; k < group; ++k) {
                const std::size_t block = shorts[k];
                const SoughtBlock& s = sought_[block];
                if (found_[block] || s.crc != padded) continue;
                if (!md5) {
                    if (confirmAllowance_ <= 0) break;
                    md5 = PaddedMd5(data, size, blockSize_);
                    confirmAllowance_ -= static_cast<std::int64_t>(blockSize_);
                }
                if (*md5 == s.md5) Found(block, at);
            }
        }
    }

    std::int64_t confirmAllowance_;
    const SearchContext& context_;
    const SoughtBlocks& sought_;
    const std::size_t blockSize_;
    FileWindow window_;
    std::vector<bool> found_;
    std::vector<BlockHit> hits_;
};

}  // namespace

SoughtBlocks::SoughtBlocks(std::size_t blockSize, std::vector<SoughtBlock> blocks)
    : blockSize_(blockSize),
      blocks_(std::move(blocks)),
      rolling_(blockSize),
      filter_((std::size_t{1} << (32 - kFilterShift)) / 64, 0) {
    for (std::size_t i = 0; i < blocks_.size(); ++i) {
        const std::uint32_t reg = RollingCrc32::RegisterOf(blocks_[i].crc);
        byRegister_.push_back({reg, i});
        filter_[(reg >> kFilterShift) >> 6] |= std::uint64_t{1} << ((reg >> kFilterShift) & 63);
        if (blocks_[i].size < blockSize_) short_.push_back(i);
    }
    std::sort(byRegister_.begin(), byRegister_.end());
    std::stable_sort(short_.begin(), short_.end(),
                     [&](std::size_t a, std::size_t b) { return blocks_[a].size < blocks_[b].size; });
}

std::pair<const std::pair<std::uint32_t, std::size_t>*,
          const std::pair<std::uint32_t, std::size_t>*>
SoughtBlocks::WithRegister(std::uint32_t reg) const {
    const auto range = std::equal_range(
        byRegister_.begin(), byRegister_.end(), std::pair<std::uint32_t, std::size_t>{reg, 0},
        [](const auto& a, const auto& b) { return a.first < b.first; });
    return {byRegister_.data() + (range.first - byRegister_.begin()),
            byRegister_.data() + (range.second - byRegister_.begin())};
}

std::vector<BlockHit> SearchFile(const InputFile& file, const std::vector<ByteRange>& ranges,
                                 const SearchContext& context) {
    std::int64_t rangeBytes = 0;
    std::int64_t longestRange = 0;
    for (const ByteRange& range : ranges) {
        rangeBytes += range.end - range.first;
        longestRange = std::max(longestRange, range.end - range.first);
    }
    Search search(file, context, rangeBytes, longestRange);
    const std::int64_t size = file.SizeAtOpen();
    try {
        for (const ByteRange& range : ranges) search.Range(range, range.end == size);
    } catch (const StreamReadError&) {
        // What cannot be read holds nothing; what was found stays found.
    }
    return search.Hits();
}

}  // namespace tavrin
