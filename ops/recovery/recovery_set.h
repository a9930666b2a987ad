// A recovery set as read from its recovery files: which files it protects,
// their checksums, and the recovery blocks at hand.
#pragma once

#include <cstdint>
#include <optional>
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
    // The name as the set gives it: a bare name, or a path below the set's
    // folder with "/" between its parts ("photos/a.jpg"); never one that
    // leaves the folder (IsNameBelowFolder).
    std::string name;
    // The same as this system writes a path relative to the set's folder.
    std::string relativePath;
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
    std::string folder;  // where the recovery files lie; the files' paths start here
    Md5Digest id{};
    std::int64_t blockSize = 0;
    // In the set's own order, which is the order of their blocks.
    std::vector<ProtectedFile> files;
    // Every intact recovery block found, one per exponent, by exponent.
    std::vector<RecoveryBlockPlace> recoveryBlocks;
    // The recovery files taken, in the order read (a file reached under
    // several names is read once, and listed under each), and the program
    // that made the set.
    std::vector<std::string> recoveryFiles;
    std::string creator;
    // Packets skipped as damaged, of another set, or past what is held.
    std::size_t skippedPackets = 0;

    std::uint32_t InputBlocks() const;
    // The path of one of the files: the folder and its relative path.
    std::string PathOf(const ProtectedFile& file) const;
};

// Reads the set that the recovery file at path belongs to, from every file
// beside it named for the same stem ("<stem>.par2" and "<stem>.vol...par2":
// the index and the volumes, whoever made them). Damaged packets and
// packets that describe no set are skipped. Throws OperationError when the
// files hold no complete description of a set, when they describe more
// than one (someone else's set under the same names), and when one of its
// file names leaves the set's folder (nothing outside the folder is ever
// touched).
//
// The files come from anyone, so the reading is bounded: each file is read
// once whatever its names, in time proportional to its size, and the
// packets held from all of them together are limited in size (far beyond
// what a set of 32,768 files needs); blocks larger than a quarter of the
// default memory budget are refused.
RecoverySet ReadRecoverySet(std::string_view path);

// The same from exactly the recovery files given (at least one), whatever
// their names; they too must describe one set. The set's folder is the
// first file's.
RecoverySet ReadRecoverySet(const std::vector<std::string>& recoveryFiles);

// Only the description of the set, from as few of the files as describe it
// whole (the index, mostly), their recovery blocks passed over: which files
// it protects, for telling what belongs together. recoveryBlocks is empty.
RecoverySet ReadRecoveryDescription(const std::vector<std::string>& recoveryFiles);

// The MD5 of the file's first 16 KiB (all of it when shorter), by which
// recovery data knows a file (ProtectedFile::md5First16k); none when it
// cannot be read.
std::optional<Md5Digest> FirstPartMd5(std::string_view path);

}  // namespace tavrin
