// Which checksum list is a numbered set's contract, and what it says of
// the set (numbered_set_finder.cpp's ground).
//
// A list vouches for a set when it gives the checksum of one of its pieces
// (a name the set's numbering reads), or of the whole file (an entry named
// as the set proposes its original, "data.bin" for "data.bin.001"; a
// ".crc" named for it or naming it). Lists beside a set are the ones named
// for its original ("data.bin.md5", "data.bin.sfv", ...) and the sums
// lists ("SHA256SUMS", ...). Of several that vouch for it the strongest
// checksum is the contract: SHA-512, SHA-256, SHA-1, MD5, then CRC-32 a
// piece (".sfv"), then CRC-32 of the whole (".crc"); of two alike, the
// one named for the set before a sums list.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "ops/checksums/checksum_list.h"
#include "ops/sets/numbered_keys.h"

namespace tavrin {

// What the list says of the set of that key lying beside it; none when it
// vouches for none of it.
std::optional<ListContract> ContractOf(const ChecksumList& list, const SetKey& key);

// The lists in the folder that may vouch for the set of that key, read.
// Throws ManifestError for one that cannot be read (it may be the set's
// contract), FileOpenError and StreamReadError.
std::vector<ChecksumList> ListsBeside(const FolderNames& folder, const SetKey& key);

// Of the contracts, the one that counts (the strongest checksum first);
// the index into contracts, none for none.
std::optional<std::size_t> StrongestContract(const std::vector<ListContract>& contracts,
                                             const SetKey& key);

}  // namespace tavrin
