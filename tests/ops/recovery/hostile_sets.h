// Recovery files made as an attacker would make them: small files that ask
// for much work or memory.
#pragma once

#include <cstring>
#include <string>

#include "ops/recovery/packets.h"
#include "tests/ops/recovery/recovery_fixture.h"

namespace tavrin::testing {

// size bytes (a multiple of 64) of packet headers, one every 64 bytes, each
// of the type given and claiming to run to the end of the file.
inline std::string HeaderEvery64Bytes(std::size_t size, const packets::Type& type) {
    std::string file = RandomBytes(size, 3);
    for (std::size_t at = 0; at + 64 <= size; at += 64) {
        std::memcpy(file.data() + at, packets::kMagic.data(), packets::kMagic.size());
        const std::uint64_t length = size - at;
        for (int i = 0; i < 8; ++i) file[at + 8 + i] = static_cast<char>(length >> (8 * i));
        std::memcpy(file.data() + at + 48, type.data(), type.size());
    }
    return file;
}

// A set of one file "data" of 4-byte blocks, with as many recovery blocks
// (of junk: they are never reached): every block lost when "data" is not there.
inline std::string TinyBlockSet(std::uint32_t blocks) {
    packets::FileDescription file;
    file.name = "data";
    file.size = std::uint64_t{4} * blocks;
    file.md5First16k = Md5Of("x", 1);
    file.md5 = file.md5First16k;
    file.id = packets::FileIdOf(file.md5First16k, file.size, file.name);
    const std::string main = packets::MainBody(4, {file.id});
    const Md5Digest set = Md5Of(main.data(), main.size());
    std::vector<packets::SliceChecksum> slices(blocks);
    for (std::uint32_t b = 0; b < blocks; ++b) slices[b].crc = b;
    std::string bytes =
        packets::Packet(set, packets::kMainType, main) +
        packets::Packet(set, packets::kFileDescriptionType, packets::FileDescriptionBody(file)) +
        packets::Packet(set, packets::kSliceChecksumsType,
                        packets::SliceChecksumsBody(file.id, slices));
    for (std::uint32_t e = 0; e < blocks; ++e) {
        const std::uint8_t data[4] = {1, 2, 3, 4};
        bytes += packets::RecoverySliceHead(set, e, data, sizeof data);
        bytes.append(reinterpret_cast<const char*>(data), sizeof data);
    }
    return bytes;
}

// About size bytes of intact packets that are of no use: packets of kinds
// not used, and creator's packets each of a set of its own.
inline std::string JunkPackets(std::size_t size) {
    const packets::Type unknown = {'P', 'A', 'R', ' ', '2',  '.',  '0',  '\0',
                                   'J', 'u', 'n', 'k', '\0', '\0', '\0', '\0'};
    std::string bytes;
    for (unsigned n = 0; bytes.size() < size; ++n) {
        const std::string text = RandomBytes(1000, n);
        const Md5Digest set = Md5Of(&n, sizeof n);
        bytes += packets::Packet(set, n % 2 == 0 ? unknown : packets::kCreatorType, text);
    }
    return bytes;
}

}  // namespace tavrin::testing
