/*
 * Builds the packets of a recovery set and parses them back. A header holds a magic sequence, the
 * packet's length, an MD5 over the set identity, type and padded body, the set identity and the
 * type. The size functions predict packet lengths without building them. ReadPackets scans a file
 * for magic sequences through a ForwardReader, checks each candidate's header and hash with
 * HashMatches, hands each intact description or slice packet to its callback and counts the rest
 * as damaged, capping how often bytes inside earlier candidates are hashed again.
 */
#include "ops/recovery/packets.h"

#include <algorithm>
#include <cstring>

namespace tavrin::packets {
namespace {

// Least significant byte first: 0x0102 over 4 bytes appends 02 01 00 00.
void AppendLittleEndian(std::string& out, std::uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

std::uint64_t ReadLittleEndian(const char* p, int bytes) {
    std::uint64_t value = 0;
    // Walks from the last byte back, so the first byte ends up lowest.
    for (int i = bytes - 1; i >= 0; --i) value = value << 8 | static_cast<unsigned char>(p[i]);
    return value;
}

void AppendDigest(std::string& out, const Md5Digest& digest) {
    out.append(reinterpret_cast<const char*>(digest.data()), digest.size());
}

Md5Digest DigestAt(const char* p) {
    Md5Digest digest;
    std::memcpy(digest.data(), p, digest.size());
    return digest;
}

void PadToFour(std::string& out) {
    while (out.size() % 4 != 0) out.push_back('\0');
}

// A text field is padded with zeros at its end; a zero inside stays, for the
// name checks to refuse.
std::string TextField(std::string_view field) {
    while (!field.empty() && field.back() == '\0') field.remove_suffix(1);
    return std::string(field);
}

// The layout ParseHeader reads: magic, then the length at 8, the hash at 16, the set identity at
// 32 and the type at 48; the length counts the header itself.
std::string HeaderFor(const Md5Digest& setId, const Type& type, std::uint64_t length,
                      const Md5Digest& hash) {
    std::string header(kMagic.data(), kMagic.size());
    AppendLittleEndian(header, length, 8);
    AppendDigest(header, hash);
    AppendDigest(header, setId);
    header.append(type.data(), type.size());
    return header;
}

}  // namespace

// The name enters unpadded, after the 16k digest and the size in 8 bytes.
Md5Digest FileIdOf(const Md5Digest& md5First16k, std::uint64_t size, std::string_view name) {
    std::string input;
    AppendDigest(input, md5First16k);
    AppendLittleEndian(input, size, 8);
    input.append(name);
    return Md5Of(input.data(), input.size());
}

// Digests are written in the order given: sorting them is the caller's part.
std::string MainBody(std::uint64_t sliceSize, const std::vector<Md5Digest>& sortedIds) {
    std::string body;
    AppendLittleEndian(body, sliceSize, 8);
    AppendLittleEndian(body, sortedIds.size(), 4);
    for (const Md5Digest& id : sortedIds) AppendDigest(body, id);
    return body;
}

// Three digests and an 8-byte size make the fixed 56 bytes that ParseFileDescription reads back,
// with the name padded after them.
std::string FileDescriptionBody(const FileDescription& file) {
    std::string body;
    AppendDigest(body, file.id);
    AppendDigest(body, file.md5);
    AppendDigest(body, file.md5First16k);
    AppendLittleEndian(body, file.size, 8);
    body += file.name;
    PadToFour(body);
    return body;
}

std::string SliceChecksumsBody(const Md5Digest& fileId, const std::vector<SliceChecksum>& slices) {
    std::string body;
    // 16 bytes of file identity, then 20 per slice: a 16-byte MD5 and a 4-byte CRC.
    body.reserve(16 + 20 * slices.size());
    AppendDigest(body, fileId);
    for (const SliceChecksum& slice : slices) {
        AppendDigest(body, slice.md5);
        AppendLittleEndian(body, slice.crc, 4);
    }
    return body;
}

std::string CreatorBody(std::string_view text) {
    std::string body(text);
    PadToFour(body);
    return body;
}

// The body is padded before hashing, so the hash and the length both cover the padding zeros.
std::string Packet(const Md5Digest& setId, const Type& type, std::string_view body) {
    std::string padded(body);
    PadToFour(padded);
    Md5 md5;
    md5.Update(setId.data(), setId.size());
    md5.Update(type.data(), type.size());
    md5.Update(padded.data(), padded.size());
    return HeaderFor(setId, type, kHeaderSize + padded.size(), md5.Finish()) + padded;
}

// Returns only the header and the exponent field, though the hash and the length cover the data
// too: the data must follow them as passed in here.
std::string RecoverySliceHead(const Md5Digest& setId, std::uint32_t exponent,
                              const std::uint8_t* data, std::size_t size) {
    std::string exponentField;
    AppendLittleEndian(exponentField, exponent, 4);
    Md5 md5;
    md5.Update(setId.data(), setId.size());
    md5.Update(kRecoverySliceType.data(), kRecoverySliceType.size());
    md5.Update(exponentField.data(), exponentField.size());
    md5.Update(data, size);
    return HeaderFor(setId, kRecoverySliceType, kHeaderSize + 4 + size, md5.Finish()) +
           exponentField;
}

// The bytes must hold a whole header. The hash is not checked here; only the magic and a length of
// at least a header and a multiple of 4.
std::optional<Header> ParseHeader(const char* bytes) {
    if (std::memcmp(bytes, kMagic.data(), kMagic.size()) != 0) return std::nullopt;
    Header header;
    header.length = ReadLittleEndian(bytes + 8, 8);
    if (header.length < kHeaderSize || header.length % 4 != 0) return std::nullopt;
    header.hash = DigestAt(bytes + 16);
    header.setId = DigestAt(bytes + 32);
    std::memcpy(header.type.data(), bytes + 48, header.type.size());
    return header;
}

std::optional<MainPacket> ParseMain(std::string_view body) {
    // 8 bytes of slice size and 4 of count come before the digests.
    if (body.size() < 12) return std::nullopt;
    MainPacket main;
    main.sliceSize = ReadLittleEndian(body.data(), 8);
    const std::uint64_t count = ReadLittleEndian(body.data() + 8, 4);
    if (main.sliceSize == 0 || main.sliceSize % 4 != 0) return std::nullopt;
    // The count is checked against the room before any digest is read, so it cannot reach past the
    // body; whole digests beyond the count are left unread.
    if (count > (body.size() - 12) / 16 || (body.size() - 12) % 16 != 0) return std::nullopt;
    for (std::uint64_t i = 0; i < count; ++i) {
        main.recoveryIds.push_back(DigestAt(body.data() + 12 + 16 * i));
    }
    return main;
}

std::optional<FileDescription> ParseFileDescription(std::string_view body) {
    // 56 bytes of fixed fields; whatever follows is the name.
    if (body.size() < 56) return std::nullopt;
    FileDescription file;
    file.id = DigestAt(body.data());
    file.md5 = DigestAt(body.data() + 16);
    file.md5First16k = DigestAt(body.data() + 32);
    file.size = ReadLittleEndian(body.data() + 48, 8);
    file.name = TextField(body.substr(56));
    return file;
}

std::optional<SliceChecksums> ParseSliceChecksums(std::string_view body) {
    // A file identity and whole 20-byte entries, none of them allowed.
    if (body.size() < 16 || (body.size() - 16) % 20 != 0) return std::nullopt;
    SliceChecksums result;
    result.fileId = DigestAt(body.data());
    for (std::size_t at = 16; at < body.size(); at += 20) {
        result.slices.push_back(
            {DigestAt(body.data() + at),
             static_cast<std::uint32_t>(ReadLittleEndian(body.data() + at + 16, 4))});
    }
    return result;
}

std::string ParseCreator(std::string_view body) {
    return TextField(body);
}

namespace {

std::int64_t Padded(std::size_t size) {
    // Rounds up to a multiple of 4: 5 gives 8, 8 stays 8.
    return static_cast<std::int64_t>((size + 3) / 4 * 4);
}

constexpr auto kHeader = static_cast<std::int64_t>(kHeaderSize);
// A recovery slice's body: the exponent, then the data.
constexpr std::int64_t kExponentSize = 4;

}  // namespace

std::int64_t MainPacketSize(std::size_t files) {
    return kHeader + 12 + 16 * static_cast<std::int64_t>(files);
}

std::int64_t FileDescriptionPacketSize(std::size_t nameLength) {
    return kHeader + 56 + Padded(nameLength);
}

std::int64_t SliceChecksumsPacketSize(std::uint64_t slices) {
    return kHeader + 16 + 20 * static_cast<std::int64_t>(slices);
}

std::int64_t CreatorPacketSize(std::size_t textLength) {
    return kHeader + Padded(textLength);
}

std::int64_t RecoverySlicePacketSize(std::int64_t sliceSize) {
    return kHeader + kExponentSize + sliceSize;
}

std::int64_t DescriptionSize(std::size_t files, std::int64_t nameBytes, std::uint64_t slices,
                             std::size_t creatorLength) {
    const auto n = static_cast<std::int64_t>(files);
    // Each name padded with up to 3 zeros.
    return MainPacketSize(files) + n * FileDescriptionPacketSize(0) + nameBytes + 3 * n +
           n * SliceChecksumsPacketSize(0) + 20 * static_cast<std::int64_t>(slices) +
           CreatorPacketSize(creatorLength);
}

namespace {

// Packets larger than this are never held whole; HashMatches reads them in pieces this size.
constexpr std::size_t kReadChunk = std::size_t{1} << 20;
// Hashing that candidates overlapping failed ones may cost beyond the file's
// size: a damaged length field or two.
constexpr std::int64_t kOverlapAllowance = std::int64_t{4} << 20;

// The four kinds whose bodies ReadPackets keeps and passes on.
bool IsDescriptionType(const Type& type) {
    return type == kMainType || type == kFileDescriptionType || type == kSliceChecksumsType ||
           type == kCreatorType;
}

// A file read forward through one buffer, for finding magic sequences.
class ForwardReader {
  public:
    ForwardReader(const InputFile& file, std::int64_t end) : file_(file), end_(end) {}

    // The offset of the next magic sequence at or after from; none.
    std::optional<std::int64_t> NextMagic(std::int64_t from) {
        const std::string_view magic(kMagic.data(), kMagic.size());
        // Stops once a whole magic sequence could no longer fit before the end.
        while (from + static_cast<std::int64_t>(magic.size()) <= end_) {
            // Refills from the position when it lies before the buffer or the sequence would run
            // past its end.
            if (from < base_ || from + static_cast<std::int64_t>(magic.size()) > BufferEnd()) {
                Fill(from);
            }
            const std::size_t found = std::string_view(buffer_).find(magic, Index(from));
            if (found != std::string_view::npos) return base_ + static_cast<std::int64_t>(found);
            if (BufferEnd() >= end_) return std::nullopt;
            // The sequence may straddle two chunks.
            from = BufferEnd() - static_cast<std::int64_t>(magic.size()) + 1;
        }
        return std::nullopt;
    }

    // The whole packet at at when it is no larger than a chunk (read into
    // the buffer if it is not there); none for a larger one.
    const char* Packet(std::int64_t at, std::uint64_t length) {
        // A null return sends HashMatches to read the packet from the file in chunks.
        if (length > kReadChunk) return nullptr;
        const auto end = at + static_cast<std::int64_t>(length);
        if (at < base_ || end > BufferEnd()) Fill(at);
        // A short read can leave the buffer ending before the packet, and then nothing is
        // returned.
        return end <= BufferEnd() ? buffer_.data() + Index(at) : nullptr;
    }

    // The 64 bytes of a header at at; false when the file ends before.
    bool Header(std::int64_t at, char* out) {
        // Served from the buffer only when the whole header is in it; otherwise read directly, a
        // short read giving false.
        if (at >= base_ && at + kHeader <= BufferEnd()) {
            std::memcpy(out, buffer_.data() + Index(at), kHeaderSize);
            return true;
        }
        return file_.ReadAt(at, out, kHeaderSize) == kHeaderSize;
    }

  private:
    std::int64_t BufferEnd() const { return base_ + static_cast<std::int64_t>(buffer_.size()); }
    std::size_t Index(std::int64_t at) const { return static_cast<std::size_t>(at - base_); }
    void Fill(std::int64_t from) {
        // A chunk, cut off at end_; the second resize keeps only the bytes actually read.
        buffer_.resize(static_cast<std::size_t>(std::min<std::int64_t>(kReadChunk, end_ - from)));
        buffer_.resize(file_.ReadAt(from, buffer_.data(), buffer_.size()));
        base_ = from;
    }

    const InputFile& file_;
    std::int64_t end_;
    std::string buffer_;
    std::int64_t base_ = 0;
};

// Whether the packet's MD5 matches, over the packet in memory when it is
// held, else reading its hashed part in chunks; the body kept when asked
// for, the first 4 bytes of it in any case.
bool HashMatches(const InputFile& file, std::int64_t at, const Header& header, const char* held,
                 bool keepBody, std::string& body, std::uint32_t& firstWord) {
    if (held != nullptr) {
        // From kHashedFrom to the packet's end; the header's earlier fields are not hashed.
        const std::string_view hashed(held + kHashedFrom, header.length - kHashedFrom);
        const std::string_view packetBody = hashed.substr(kHeaderSize - kHashedFrom);
        // A body shorter than 4 bytes leaves firstWord as the caller set it.
        if (packetBody.size() >= 4) {
            firstWord = static_cast<std::uint32_t>(ReadLittleEndian(packetBody.data(), 4));
        }
        if (keepBody) body.assign(packetBody);
        return Md5Of(hashed.data(), hashed.size()) == header.hash;
    }
    Md5 md5;
    std::string buffer;
    auto left = static_cast<std::int64_t>(header.length - kHashedFrom);
    std::int64_t position = at + static_cast<std::int64_t>(kHashedFrom);
    bool first = true;
    while (left > 0) {
        const auto want = static_cast<std::size_t>(std::min<std::int64_t>(kReadChunk, left));
        buffer.resize(want);
        // A short read counts as a mismatch.
        if (file.ReadAt(position, buffer.data(), want) != want) return false;
        md5.Update(buffer.data(), want);
        // The hashed part holds the set's identity and the type before the body.
        const std::size_t skip = first ? kHeaderSize - kHashedFrom : 0;
        // Only the first chunk holds the body's start; a chunk too short for it leaves firstWord
        // as it was.
        if (first && want >= skip + 4) {
            firstWord = static_cast<std::uint32_t>(ReadLittleEndian(buffer.data() + skip, 4));
        }
        // The skip is clamped so a first chunk shorter than the skipped part adds nothing.
        if (keepBody) body.append(std::string_view(buffer).substr(std::min(skip, want)));
        first = false;
        position += static_cast<std::int64_t>(want);
        left -= static_cast<std::int64_t>(want);
    }
    return md5.Finish() == header.hash;
}

}  // namespace

ReadStats ReadPackets(const InputFile& file, const std::function<void(const FoundPacket&)>& take,
                      bool withSlices) {
    ReadStats stats;
    const std::int64_t end = file.SizeAtOpen();
    ForwardReader reader(file, end);
    // Bytes before this have been hashed for some candidate; a later candidate starting below it
    // would hash them again.
    std::int64_t hashedUpTo = 0;  // the end of the furthest candidate hashed
    // Bytes that may be hashed a second time across the whole scan; spent by each candidate's
    // overlap.
    std::int64_t overlapLeft = end + kOverlapAllowance;
    std::string body;
    char head[kHeaderSize];
    std::optional<std::int64_t> at = reader.NextMagic(0);
    // A candidate needs room for a whole header; one starting in the last kHeader bytes ends the
    // scan.
    while (at && *at + kHeader <= end) {
        std::optional<packets::Header> header;
        // An unreadable or malformed header leaves header empty; such a candidate falls through to
        // be counted as damaged.
        if (reader.Header(*at, head)) header = ParseHeader(head);
        // The length must not run past the end of the file.
        const bool fits = header && header->length <= static_cast<std::uint64_t>(end - *at);
        // A slice must hold at least its exponent after the header.
        const bool slice = fits && header->type == kRecoverySliceType &&
                           header->length >= static_cast<std::uint64_t>(kHeader + kExponentSize);
        // Description packets larger than kMaxDescriptionPacket are neither hashed nor kept, and
        // so end up counted as damaged.
        const bool description =
            fits && IsDescriptionType(header->type) && header->length <= kMaxDescriptionPacket;
        // A well-formed header of another type is skipped without counting it as damaged.
        if (header && !IsDescriptionType(header->type) && header->type != kRecoverySliceType) {
            // Of a kind not used here: passed over unread.
            at = reader.NextMagic(*at + 1);
            continue;
        }
        // 0 when the length does not fit, which makes the overlap below 0.
        const std::int64_t packetEnd = fits ? *at + static_cast<std::int64_t>(header->length) : 0;
        if (slice && !withSlices) {
            // Not wanted: passed over unhashed, to the packet after it where
            // one starts there, else to the next magic sequence.
            char next[kHeaderSize];
            // Jumps to the packet's end only when a magic sequence starts exactly there.
            const bool follows = packetEnd + kHeader <= end && reader.Header(packetEnd, next) &&
                                 std::memcmp(next, kMagic.data(), kMagic.size()) == 0;
            at = follows ? std::optional<std::int64_t>(packetEnd) : reader.NextMagic(*at + 1);
            continue;
        }
        // The part of this candidate already hashed: with hashedUpTo 1000, a candidate from 900 to
        // 1500 overlaps by 100, and one from 900 to 950 by 50.
        const std::int64_t overlap =
            std::max<std::int64_t>(0, std::min(hashedUpTo, packetEnd) - *at);
        if ((slice || description) && overlap > overlapLeft) {
            // Inside a failed candidate, with the allowance spent.
            ++stats.damaged;
            // Resumes where the hashed bytes end, skipping every candidate that starts inside
            // them.
            at = reader.NextMagic(hashedUpTo);
            continue;
        }
        std::uint32_t firstWord = 0;
        body.clear();
        bool intact = false;
        if (slice || description) {
            overlapLeft -= overlap;
            stats.bytesHashed += static_cast<std::int64_t>(header->length - kHashedFrom);
            hashedUpTo = std::max(hashedUpTo, packetEnd);
            // Bodies are kept only for descriptions; a slice gives its exponent through firstWord
            // and leaves its data in the file.
            intact = HashMatches(file, *at, *header, reader.Packet(*at, header->length),
                                 description, body, firstWord);
        }
        // Bad headers, unfitting lengths and hash mismatches all land here; the search resumes one
        // byte on, so a packet inside a damaged one can still be found.
        if (!intact) {
            ++stats.damaged;
            at = reader.NextMagic(*at + 1);
            continue;
        }
        FoundPacket packet;
        packet.header = *header;
        if (slice) {
            // The exponent is the body's first 4 bytes, and the slice data follows it.
            packet.exponent = firstWord;
            packet.dataOffset = *at + kHeader + kExponentSize;
            packet.dataSize = header->length - static_cast<std::uint64_t>(kHeader + kExponentSize);
        } else {
            packet.body = body;
        }
        // Called once for each intact packet, in the order they lie in the file.
        take(packet);
        // The next packet is looked for right after this one; with no room there for a header the
        // scan ends.
        at = packetEnd + kHeader <= end ? std::optional<std::int64_t>(packetEnd) : std::nullopt;
        // Junk may follow a packet.
        if (at) {
            char next[kHeaderSize];
            // Anything other than a magic sequence there sends the search forward from that point.
            if (!reader.Header(*at, next) || std::memcmp(next, kMagic.data(), kMagic.size()) != 0) {
                at = reader.NextMagic(*at);
            }
        }
    }
    return stats;
}

}  // namespace tavrin::packets
