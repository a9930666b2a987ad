// A recovery set as read from its recovery files: which files it protects,
// their checksums, and the recovery blocks at hand.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "ops/checksums/md5.h"

namespace tavrin {

struct BlockChecksum {
    Md5Digest md5{};
    std::uint32_t crc = 0;
};

struct ProtectedFile {
    std::string name;  // a bare name: the file lies beside the recovery files
    std::int64_t size = 0;
    Md5Digest id{};
    Md5Digest md5{};
    Md5Digest md5First16k{};
    // One per block of the file, the last one over the block padded with zeros.
    std::vector<BlockChecksum> blocks;
    // The file's first block's place among all the set's blocks.
    std::uint32_t firstBlock = 0;
};

struct RecoveryBlockPlace {
    std::uint32_t exponent = 0;
    std::string path;         // the recovery file it is in
    std::int64_t offset = 0;  // where its data starts there
};

struct RecoverySet {
    std::string folder;  // where the recovery files and the protected files lie
    Md5Digest id{};
    std::int64_t blockSize = 0;
    // In the set's own order, which is the order of their blocks.
    std::vector<ProtectedFile> files;
    // Every intact recovery block found, one per exponent, by exponent.
    std::vector<RecoveryBlockPlace> recoveryBlocks;
    // The recovery files read, and the program that made the set.
    std::vector<std::string> recoveryFiles;
    std::string creator;
    // Packets skipped as damaged or of another set.
    std::size_t skippedPackets = 0;

    std::uint32_t InputBlocks() const;
    // The full path of one of the files.
    std::string PathOf(const ProtectedFile& file) const;
};

// Reads the set that the recovery file at path belongs to, from every file
// beside it whose name is its stem followed by anything and ".par2" (the
// index and the volumes, whoever made them). Damaged packets and packets of
// other sets are skipped. Throws OperationError when the files hold no
// complete description of a set, and when one of its file names is not a
// bare name (nothing outside the folder is ever touched).
RecoverySet ReadRecoverySet(std::string_view path);

}  // namespace tavrin
