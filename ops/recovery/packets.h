// The packets recovery files are made of: a header (a magic sequence, the
// length, the MD5 of the rest, the set's identity, the type) and a body.
// Writing them, and reading their bodies back. Internal to the recovery code.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ops/checksums/md5.h"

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

}  // namespace tavrin::packets
