// Reading recovery files packet by packet. A packet counts only when its
// MD5 matches; anything else (a damaged packet, junk between packets) is
// passed over by looking for the next magic sequence, so that damage to one
// part of a file loses only that part.
#include "ops/recovery/recovery_set.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <optional>
#include <set>

#include "ops/files/file_errors.h"
#include "ops/files/file_search.h"
#include "ops/files/file_streams.h"
#include "ops/files/path_rules.h"
#include "ops/recovery/galois16.h"
#include "ops/recovery/recovery_layout.h"
#include "ops/recovery/packets.h"
#include "ops/recovery/recovery_names.h"

namespace tavrin {
namespace {

// Description packets larger than this are taken for damage: 32,768 blocks
// of checksums take 640 KiB.
constexpr std::uint64_t kMaxDescriptionPacket = std::uint64_t{16} << 20;
constexpr std::size_t kReadChunk = std::size_t{1} << 20;

struct DescriptionPacket {
    packets::Type type{};
    std::string body;
};

// Everything valid found in the recovery files, by set.
struct Found {
    std::map<Md5Digest, std::vector<DescriptionPacket>> descriptions;
    // With the size of each block's data.
    std::map<Md5Digest, std::map<std::uint32_t, std::pair<RecoveryBlockPlace, std::uint64_t>>>
        recoveryBlocks;
    std::size_t skipped = 0;
};

// The offset of the next magic sequence at or after from; none before the end.
std::optional<std::int64_t> NextMagic(const InputFile& file, std::int64_t from, std::int64_t end) {
    std::string buffer;
    for (std::int64_t at = from; at < end;) {
        const std::size_t want =
            static_cast<std::size_t>(std::min<std::int64_t>(kReadChunk, end - at));
        buffer.resize(want);
        const std::size_t got = file.ReadAt(at, buffer.data(), want);
        buffer.resize(got);
        const std::size_t found =
            buffer.find(std::string_view(packets::kMagic.data(), packets::kMagic.size()));
        if (found != std::string::npos) return at + static_cast<std::int64_t>(found);
        if (got < packets::kMagic.size()) return std::nullopt;
        // The sequence may straddle two chunks.
        at += static_cast<std::int64_t>(got - packets::kMagic.size() + 1);
    }
    return std::nullopt;
}

// Whether the packet's MD5 matches, reading its hashed part in chunks.
bool HashMatches(const InputFile& file, std::int64_t at, const packets::Header& header,
                 std::string* body, std::uint32_t* exponent) {
    Md5 md5;
    std::string buffer;
    std::int64_t left = static_cast<std::int64_t>(header.length - packets::kHashedFrom);
    std::int64_t position = at + static_cast<std::int64_t>(packets::kHashedFrom);
    bool first = true;
    while (left > 0) {
        const std::size_t want = static_cast<std::size_t>(std::min<std::int64_t>(kReadChunk, left));
        buffer.resize(want);
        if (file.ReadAt(position, buffer.data(), want) != want) return false;
        md5.Update(buffer.data(), want);
        if (body != nullptr) body->append(first ? buffer.substr(32) : buffer);
        if (exponent != nullptr && first && want >= 36) {
            *exponent = static_cast<std::uint32_t>(static_cast<unsigned char>(buffer[32])) |
                        static_cast<std::uint32_t>(static_cast<unsigned char>(buffer[33])) << 8 |
                        static_cast<std::uint32_t>(static_cast<unsigned char>(buffer[34])) << 16 |
                        static_cast<std::uint32_t>(static_cast<unsigned char>(buffer[35])) << 24;
        }
        first = false;
        position += static_cast<std::int64_t>(want);
        left -= static_cast<std::int64_t>(want);
    }
    return md5.Finish() == header.hash;
}

void ReadRecoveryFile(const std::string& path, Found& found) {
    InputFile file(path);
    const std::int64_t end = file.SizeAtOpen();
    std::int64_t at = 0;
    char head[packets::kHeaderSize];
    while (at + static_cast<std::int64_t>(packets::kHeaderSize) <= end) {
        std::optional<packets::Header> header;
        if (file.ReadAt(at, head, sizeof head) == sizeof head) header = packets::ParseHeader(head);
        const bool fits = header && header->length <= static_cast<std::uint64_t>(end - at);
        const bool recovery = fits && header->type == packets::kRecoverySliceType &&
                              header->length >= packets::kHeaderSize + 4;
        const bool description = fits && !recovery && header->length <= kMaxDescriptionPacket;
        std::string body;
        std::uint32_t exponent = 0;
        if ((recovery || description) &&
            HashMatches(file, at, *header, description ? &body : nullptr,
                        recovery ? &exponent : nullptr)) {
            if (recovery) {
                RecoveryBlockPlace place{exponent, path,
                                         at + static_cast<std::int64_t>(packets::kHeaderSize) + 4};
                found.recoveryBlocks[header->setId].emplace(
                    exponent, std::make_pair(place, header->length - packets::kHeaderSize - 4));
            } else {
                found.descriptions[header->setId].push_back({header->type, std::move(body)});
            }
            at += static_cast<std::int64_t>(header->length);
            continue;
        }
        ++found.skipped;
        const std::optional<std::int64_t> next = NextMagic(file, at + 1, end);
        if (!next) break;
        at = *next;
    }
}


}  // namespace

std::uint32_t RecoverySet::InputBlocks() const {
    return files.empty()
               ? 0
               : files.back().firstBlock + static_cast<std::uint32_t>(files.back().blocks.size());
}

std::string RecoverySet::PathOf(const ProtectedFile& file) const {
    return folder.empty() ? file.name : WithTrailingDelimiter(folder) + file.name;
}

RecoverySet ReadRecoverySet(std::string_view path) {
    const std::string named = FileNamePart(path);
    const std::string stem = RecoveryStemOf(named);
    if (stem.empty()) throw FileOpenError(path, "Not a recovery file (.par2)");
    RecoverySet set;
    set.folder = DirectoryPart(path);
    const std::string prefix =
        set.folder.empty() ? std::string() : WithTrailingDelimiter(set.folder);

    // The named file first: its set is the one wanted when the folder holds several.
    Found found;
    ReadRecoveryFile(std::string(path), found);
    set.recoveryFiles.push_back(std::string(path));
    std::vector<Md5Digest> preferred;
    for (const auto& [id, list] : found.descriptions) preferred.push_back(id);
    for (const std::string& name : EntryNamesIn(set.folder)) {
        if (name == named || !name.starts_with(stem) || !name.ends_with(".par2")) continue;
        try {
            ReadRecoveryFile(prefix + name, found);
            set.recoveryFiles.push_back(prefix + name);
        } catch (const OperationError&) {
            // An unreadable extra file only means fewer recovery blocks.
        }
    }
    for (const auto& [id, list] : found.descriptions) preferred.push_back(id);

    // The set: the first with a main packet, those of the named file first.
    // Its identity is taken as the packets give it: another program may
    // compute it otherwise.
    std::optional<packets::MainPacket> main;
    for (const Md5Digest& id : preferred) {
        for (const DescriptionPacket& packet : found.descriptions[id]) {
            if (packet.type == packets::kMainType && (main = packets::ParseMain(packet.body))) {
                set.id = id;
                break;
            }
        }
        if (main) break;
    }
    if (!main) {
        throw OperationError("The recovery files hold no intact description of their set: " +
                             std::string(path));
    }
    // The size comes from the file: blocks a few of which do not fit in the
    // memory a rebuild may take are refused, not allocated.
    if (main->sliceSize > kDefaultRecoveryMemory / 4) {
        throw OperationError("The recovery files use blocks of " +
                             std::to_string(main->sliceSize) +
                             " bytes, too large to rebuild with: " + std::string(path));
    }
    set.blockSize = static_cast<std::int64_t>(main->sliceSize);
    set.skippedPackets = found.skipped;

    std::map<Md5Digest, packets::FileDescription> descriptions;
    std::map<Md5Digest, packets::SliceChecksums> checksums;
    for (const DescriptionPacket& packet : found.descriptions[set.id]) {
        if (packet.type == packets::kFileDescriptionType) {
            if (auto file = packets::ParseFileDescription(packet.body))
                descriptions.emplace(file->id, *file);
        } else if (packet.type == packets::kSliceChecksumsType) {
            if (auto sums = packets::ParseSliceChecksums(packet.body))
                checksums.emplace(sums->fileId, *sums);
        } else if (packet.type == packets::kCreatorType && set.creator.empty()) {
            set.creator = packets::ParseCreator(packet.body);
        }
    }
    for (const auto& [id, list] : found.descriptions) {
        if (id != set.id) found.skipped += list.size();
    }

    std::uint64_t firstBlock = 0;
    std::set<std::string> names;
    for (const Md5Digest& id : main->recoveryIds) {
        const auto description = descriptions.find(id);
        const auto sums = checksums.find(id);
        if (description == descriptions.end() || sums == checksums.end()) {
            throw OperationError("The recovery files do not describe every file of their set: " +
                                 std::string(path));
        }
        const packets::FileDescription& d = description->second;
        if (!IsBareFileName(d.name)) {
            throw OperationError("The recovery files name a file outside their folder: \"" +
                                 PrintableName(d.name) + "\" in " + std::string(path));
        }
        if (!names.insert(d.name).second) {
            throw OperationError("The recovery files name a file twice: \"" + PrintableName(d.name) +
                                 "\" in " + std::string(path));
        }
        const bool sizeFits = d.size <= static_cast<std::uint64_t>(INT64_MAX);
        const std::uint64_t blocks = sizeFits ? d.size / main->sliceSize +
                                                    (d.size % main->sliceSize != 0 ? 1 : 0)
                                              : 0;
        if (!sizeFits || sums->second.slices.size() != blocks) {
            throw OperationError("The recovery files describe a file inconsistently: \"" +
                                 PrintableName(d.name) + "\" in " + std::string(path));
        }
        ProtectedFile file;
        file.name = d.name;
        file.size = static_cast<std::int64_t>(d.size);
        file.id = d.id;
        file.md5 = d.md5;
        file.md5First16k = d.md5First16k;
        for (const packets::SliceChecksum& slice : sums->second.slices) {
            file.blocks.push_back({slice.md5, slice.crc});
        }
        file.firstBlock = static_cast<std::uint32_t>(firstBlock);
        firstBlock += blocks;
        set.files.push_back(std::move(file));
    }
    if (firstBlock > galois16::kMaxInputBlocks) {
        throw OperationError("The recovery set has more blocks than recovery files can hold: " +
                             std::string(path));
    }
    // Only blocks of the set's size count; exponents past the field's
    // order would repeat others.
    for (const auto& [exponent, entry] : found.recoveryBlocks[set.id]) {
        if (entry.second == main->sliceSize && exponent < galois16::kOrder) {
            set.recoveryBlocks.push_back(entry.first);
        }
    }
    return set;
}

}  // namespace tavrin
