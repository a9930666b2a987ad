// The packets recovery files are made of: a header (a magic sequence, the
// length, the MD5 of the rest, the set's identity, the type) and a body.
// Writing them, their sizes, and reading them back from a file. The only
// code that knows where a field lies in a packet. Internal to the recovery
// code.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ops/checksums/md5.h"
#include "ops/files/file_streams.h"

namespace tavrin::packets {

using Type = std::array<char, 16>;

inline constexpr std::array<char, 8> kMagic = {'P', 'A', 'R', '2', '\0', 'P', 'K', 'T'};
inline constexpr std::size_t kHeaderSize = 64;
// Where the part the packet's MD5 covers starts: the set's identity.
inline constexpr std::size_t kHashedFrom = 32;

inline constexpr Type kMainType = {'P', 'A', 'R', ' ', '2',  '.',  '0',  '\0',
                                   'M', 'a', 'i', 'n', '\0', '\0', '\0', '\0'};
inline constexpr Type kFileDescriptionType = {'P', 'A', 'R', ' ', '2', '.', '0', '\0',
                                              'F', 'i', 'l', 'e', 'D', 'e', 's', 'c'};
inline constexpr Type kSliceChecksumsType = {'P', 'A', 'R', ' ', '2',  '.',  '0',  '\0',
                                             'I', 'F', 'S', 'C', '\0', '\0', '\0', '\0'};
inline constexpr Type kRecoverySliceType = {'P', 'A', 'R', ' ', '2', '.', '0', '\0',
                                            'R', 'e', 'c', 'v', 'S', 'l', 'i', 'c'};
inline constexpr Type kCreatorType = {'P', 'A', 'R', ' ', '2', '.', '0', '\0',
                                      'C', 'r', 'e', 'a', 't', 'o', 'r', '\0'};

struct SliceChecksum {
    Md5Digest md5{};
    std::uint32_t crc = 0;
};

struct FileDescription {
    Md5Digest id{};
    Md5Digest md5{};
    Md5Digest md5First16k{};
    std::uint64_t size = 0;
    std::string name;
};

// How much of a file its second MD5 covers.
inline constexpr std::size_t kFirstPartSize = 16384;

// A file's identity: the MD5 of its first 16 KiB's MD5, its size and its name.
Md5Digest FileIdOf(const Md5Digest& md5First16k, std::uint64_t size, std::string_view name);

// Bodies. Identities in a main packet go sorted as 16-byte numbers; that
// order is also the order of the files' blocks in the recovery computation.
std::string MainBody(std::uint64_t sliceSize, const std::vector<Md5Digest>& sortedIds);
std::string FileDescriptionBody(const FileDescription& file);
std::string SliceChecksumsBody(const Md5Digest& fileId, const std::vector<SliceChecksum>& slices);
std::string CreatorBody(std::string_view text);

// A whole packet around the body (padded with zeros to a multiple of 4).
std::string Packet(const Md5Digest& setId, const Type& type, std::string_view body);

// The header and exponent of a recovery slice packet, whose data follows
// them in the file.
std::string RecoverySliceHead(const Md5Digest& setId, std::uint32_t exponent,
                              const std::uint8_t* data, std::size_t size);

// The header fields of a packet, as read.
struct Header {
    std::uint64_t length = 0;
    Md5Digest hash{};
    Md5Digest setId{};
    Type type{};
};
// Reads a 64-byte header; none when the magic sequence is not there or the
// length cannot be a packet's.
std::optional<Header> ParseHeader(const char* bytes);

struct MainPacket {
    std::uint64_t sliceSize = 0;
    std::vector<Md5Digest> recoveryIds;  // in the packet's order
};
// Bodies read back; none when the body cannot be one of its kind.
std::optional<MainPacket> ParseMain(std::string_view body);
std::optional<FileDescription> ParseFileDescription(std::string_view body);
struct SliceChecksums {
    Md5Digest fileId{};
    std::vector<SliceChecksum> slices;
};
std::optional<SliceChecksums> ParseSliceChecksums(std::string_view body);
std::string ParseCreator(std::string_view body);

// The size of each kind of packet as written, header included.
std::int64_t MainPacketSize(std::size_t files);
std::int64_t FileDescriptionPacketSize(std::size_t nameLength);
std::int64_t SliceChecksumsPacketSize(std::uint64_t slices);
std::int64_t CreatorPacketSize(std::size_t textLength);
std::int64_t RecoverySlicePacketSize(std::int64_t sliceSize);
// The packets that describe a set (the main packet, a description and the
// slice checksums of each file, the creator's), which every recovery file
// carries: files of names of nameBytes in all, slices in all.
std::int64_t DescriptionSize(std::size_t files, std::int64_t nameBytes, std::uint64_t slices,
                             std::size_t creatorLength);

// Description packets longer than this are taken for damage: a main packet
// of 32,768 files takes 512 KiB, the slice checksums of 32,768 slices 640 KiB.
inline constexpr std::uint64_t kMaxDescriptionPacket = std::uint64_t{2} << 20;

// A packet found in a file, its MD5 checked.
struct FoundPacket {
    Header header;
    // The body of a description packet (main, file description, slice
    // checksums, creator); empty for a recovery slice.
    std::string_view body;
    // A recovery slice's exponent, and where its data lies in the file.
    std::uint32_t exponent = 0;
    std::int64_t dataOffset = 0;
    std::uint64_t dataSize = 0;
};

struct ReadStats {
    std::size_t damaged = 0;       // candidates whose MD5 or length did not hold
    std::int64_t bytesHashed = 0;  // of the file, in all
};

// Reads the packets of a recovery file in order and hands each intact
// description packet and recovery slice to take; packets of other types are
// passed over unread, and anything that is no intact packet (damage, junk
// between packets) by looking for the next magic sequence, so that damage to
// one part loses only that part. The work is bounded by the file's size: once
// candidates that overlap others whose MD5 failed have cost another file's
// worth of hashing, a candidate starting inside such a one is passed over
// unhashed. Without withSlices, recovery slices are passed over unhashed
// too: for a set's description alone.
ReadStats ReadPackets(const InputFile& file, const std::function<void(const FoundPacket&)>& take,
                      bool withSlices = true);

}  // namespace tavrin::packets
