// Reading recovery files packet by packet (packets.h) and putting together
// the set they describe. A file reached under several names is read once;
// identical packets (every volume repeats the description) are held once,
// and all that is held is limited, so that junk cannot take the memory.
#include "ops/recovery/recovery_set.h"

#include <algorithm>
#include <map>
#include <optional>
#include <set>

#include "ops/base/operation_error.h"
#include "ops/files/file_errors.h"
#include "ops/files/file_search.h"
#include "ops/files/file_streams.h"
#include "ops/files/path_rules.h"
#include "ops/recovery/galois16.h"
#include "ops/recovery/packets.h"
#include "ops/recovery/recovery_layout.h"
#include "ops/recovery/recovery_names.h"

namespace tavrin {
namespace {

// What is held of all the files' packets together: a set of 32,768 files
// with names of 255 bytes and 65,535 recovery blocks holds about 16 MiB.
constexpr std::size_t kMaxHeldBytes = std::size_t{48} << 20;
// What one recovery block's place, and one more set, cost to hold.
constexpr std::size_t kSlicePlaceBytes = 64;
constexpr std::size_t kSetBytes = 512;

struct SlicePlace {
    std::size_t file = 0;  // among the files read
    std::int64_t offset = 0;
    std::uint64_t size = 0;
};

// The packets of one set, each kind once (the first intact one found).
struct SetPackets {
    std::optional<packets::MainPacket> main;
    std::map<Md5Digest, packets::FileDescription> descriptions;  // by file identity
    std::map<Md5Digest, packets::SliceChecksums> checksums;      // by file identity
    std::optional<std::string> creator;
    std::map<std::uint32_t, SlicePlace> slices;  // by exponent
    std::size_t packets = 0;                     // taken, repeats included
};

class PacketCollector {
  public:
    void Take(const packets::FoundPacket& packet, std::size_t file) {
        auto found = sets_.find(packet.header.setId);
        if (found == sets_.end()) {
            if (!Hold(kSetBytes)) return;
            found = sets_.emplace(packet.header.setId, SetPackets{}).first;
        }
        SetPackets& set = found->second;
        ++set.packets;
        const packets::Type& type = packet.header.type;
        if (type == packets::kRecoverySliceType) {
            if (!set.slices.contains(packet.exponent) && Hold(kSlicePlaceBytes)) {
                set.slices[packet.exponent] = {file, packet.dataOffset, packet.dataSize};
            }
        } else if (type == packets::kMainType) {
            if (set.main) return;
            std::optional<packets::MainPacket> main = packets::ParseMain(packet.body);
            if (main && Hold(packet.body.size())) {
                set.main = std::move(main);
                mainOrder_.push_back({packet.header.setId, file});
            }
        } else if (type == packets::kFileDescriptionType) {
            std::optional<packets::FileDescription> d = packets::ParseFileDescription(packet.body);
            if (d && !set.descriptions.contains(d->id) && Hold(packet.body.size())) {
                set.descriptions.emplace(d->id, std::move(*d));
            }
        } else if (type == packets::kSliceChecksumsType) {
            std::optional<packets::SliceChecksums> s = packets::ParseSliceChecksums(packet.body);
            if (s && !set.checksums.contains(s->fileId) && Hold(packet.body.size())) {
                set.checksums.emplace(s->fileId, std::move(*s));
            }
        } else if (type == packets::kCreatorType && !set.creator && Hold(packet.body.size())) {
            set.creator = packets::ParseCreator(packet.body);
        }
    }
    void Damaged(std::size_t count) { skipped_ += count; }

    // Whether the chosen set is described whole: its main packet, and each
    // of its files' description and checksums.
    bool DescribedWhole() {
        Md5Digest id{};
        const SetPackets* set = Chosen(id);
        if (set == nullptr) return false;
        return std::all_of(set->main->recoveryIds.begin(), set->main->recoveryIds.end(),
                           [&](const Md5Digest& file) {
                               return set->descriptions.contains(file) &&
                                      set->checksums.contains(file);
                           });
    }

    // Whether the files describe more than one set: someone else's set
    // under the same names, which could rebuild files otherwise.
    bool SeveralSets() const {
        return std::any_of(mainOrder_.begin(), mainOrder_.end(), [&](const auto& entry) {
            return entry.first != mainOrder_.front().first;
        });
    }

    // The set of the first main packet from the first file, else of the first at all.
    SetPackets* Chosen(Md5Digest& id) {
        if (mainOrder_.empty()) return nullptr;
        auto chosen = std::find_if(mainOrder_.begin(), mainOrder_.end(),
                                   [](const auto& entry) { return entry.second == 0; });
        if (chosen == mainOrder_.end()) chosen = mainOrder_.begin();
        id = chosen->first;
        return &sets_.at(id);
    }
    // Damaged packets, those past the limit and those of every set but id.
    std::size_t Skipped(const Md5Digest& id) const {
        std::size_t skipped = skipped_ + overLimit_;
        for (const auto& [setId, set] : sets_) {
            if (setId != id) skipped += set.packets;
        }
        return skipped;
    }

  private:
    bool Hold(std::size_t bytes) {
        if (held_ + bytes > kMaxHeldBytes) {
            ++overLimit_;
            return false;
        }
        held_ += bytes;
        return true;
    }

    std::map<Md5Digest, SetPackets> sets_;
    std::vector<std::pair<Md5Digest, std::size_t>> mainOrder_;  // set, file
    std::size_t held_ = 0;
    std::size_t skipped_ = 0;
    std::size_t overLimit_ = 0;
};

[[noreturn]] void Refuse(const std::string& what, const std::string& path) {
    throw OperationError("The recovery files " + what + path);
}

// The set's files from the packets that describe them, in the main packet's order.
std::vector<ProtectedFile> FilesOf(const SetPackets& packets, const std::string& path) {
    const std::uint64_t sliceSize = packets.main->sliceSize;
    std::vector<ProtectedFile> files;
    std::uint64_t firstBlock = 0;
    std::set<std::string> names;
    for (const Md5Digest& id : packets.main->recoveryIds) {
        const auto description = packets.descriptions.find(id);
        const auto sums = packets.checksums.find(id);
        if (description == packets.descriptions.end() || sums == packets.checksums.end()) {
            Refuse("do not describe every file of their set: ", path);
        }
        const packets::FileDescription& d = description->second;
        const std::string shown = "\"" + PrintableName(d.name) + "\" in ";
        if (!IsNameBelowFolder(d.name)) Refuse("name a file outside their folder: " + shown, path);
        if (!names.insert(d.name).second) Refuse("name a file twice: " + shown, path);
        const bool sizeFits = d.size <= static_cast<std::uint64_t>(INT64_MAX);
        const std::uint64_t blocks =
            sizeFits ? d.size / sliceSize + (d.size % sliceSize != 0 ? 1 : 0) : 0;
        if (!sizeFits || sums->second.slices.size() != blocks) {
            Refuse("describe a file inconsistently: " + shown, path);
        }
        ProtectedFile file;
        file.name = d.name;
        file.relativePath = NativeRelativePath(d.name);
        file.size = static_cast<std::int64_t>(d.size);
        file.id = d.id;
        file.md5 = d.md5;
        file.md5First16k = d.md5First16k;
        for (const packets::SliceChecksum& slice : sums->second.slices) {
            file.blocks.push_back({slice.md5, slice.crc});
        }
        file.firstBlock =
            static_cast<std::uint32_t>(std::min<std::uint64_t>(firstBlock, UINT32_MAX));
        firstBlock += blocks;
        if (firstBlock > galois16::kMaxInputBlocks) {
            Refuse("have more blocks than recovery files can hold: ", path);
        }
        files.push_back(std::move(file));
    }
    return files;
}

// Reads each file once (the first must be readable; the others may not be)
// and puts the set together; for its description alone, only as many files
// as describe it, their recovery blocks passed over.
RecoverySet ReadFiles(const std::vector<std::string>& paths, bool descriptionOnly = false) {
    const std::string& named = paths.front();
    RecoverySet set;
    set.folder = DirectoryPart(named);
    PacketCollector collector;
    std::set<FileIdentity> read;
    std::vector<std::string> readPaths;
    for (std::size_t i = 0; i < paths.size(); ++i) {
        std::optional<InputFile> file;
        try {
            file.emplace(paths[i]);
        } catch (const OperationError&) {
            if (i == 0) throw;
            continue;  // an unreadable extra file only means fewer recovery blocks
        }
        set.recoveryFiles.push_back(paths[i]);
        if (!read.insert(file->Identity()).second) continue;
        const std::size_t index = readPaths.size();
        readPaths.push_back(paths[i]);
        try {
            const packets::ReadStats stats = packets::ReadPackets(
                *file, [&](const packets::FoundPacket& p) { collector.Take(p, index); },
                !descriptionOnly);
            collector.Damaged(stats.damaged);
        } catch (const OperationError&) {
            if (i == 0) throw;
        }
        if (descriptionOnly && collector.DescribedWhole()) break;
    }

    SetPackets* chosen = collector.Chosen(set.id);
    if (chosen == nullptr) Refuse("hold no intact description of their set: ", named);
    if (collector.SeveralSets()) Refuse("describe more than one recovery set: ", named);
    const std::uint64_t sliceSize = chosen->main->sliceSize;
    // The size comes from the file: blocks a few of which do not fit in the
    // memory a rebuild may take are refused, not allocated.
    if (sliceSize > kDefaultRecoveryMemory / 4) {
        Refuse("use blocks of " + std::to_string(sliceSize) + " bytes, too large to rebuild with: ",
               named);
    }
    set.blockSize = static_cast<std::int64_t>(sliceSize);
    set.files = FilesOf(*chosen, named);
    set.creator = chosen->creator.value_or("");
    set.skippedPackets = collector.Skipped(set.id);
    // Only blocks of the set's size count; exponents past the field's order
    // would repeat others.
    for (const auto& [exponent, place] : chosen->slices) {
        if (place.size == sliceSize && exponent < galois16::kOrder) {
            set.recoveryBlocks.push_back({exponent, readPaths[place.file], place.offset});
        }
    }
    return set;
}

}  // namespace

std::uint32_t RecoverySet::InputBlocks() const {
    return files.empty()
               ? 0
               : files.back().firstBlock + static_cast<std::uint32_t>(files.back().blocks.size());
}

std::string RecoverySet::PathOf(const ProtectedFile& file) const {
    const std::string& relative = file.relativePath.empty() ? file.name : file.relativePath;
    return folder.empty() ? relative : WithTrailingDelimiter(folder) + relative;
}

RecoverySet ReadRecoverySet(std::string_view path) {
    const std::string named = FileNamePart(path);
    const std::string stem = RecoveryStemOf(named);
    if (stem.empty()) throw FileOpenError(path, "Not a recovery file (.par2)");
    const std::string folder = DirectoryPart(path);
    const std::string prefix = folder.empty() ? std::string() : WithTrailingDelimiter(folder);
    // The named file first: its set is the one wanted when the folder holds several.
    std::vector<std::string> paths{std::string(path)};
    // The set's files are named for it: "<stem>.par2" and its volumes.
    for (const std::string& name : EntryNamesIn(folder)) {
        if (name != named && RecoveryStemOf(name) == stem) paths.push_back(prefix + name);
    }
    return ReadFiles(paths);
}

RecoverySet ReadRecoverySet(const std::vector<std::string>& recoveryFiles) {
    if (recoveryFiles.empty()) throw OperationError("No recovery file to read");
    return ReadFiles(recoveryFiles);
}

RecoverySet ReadRecoveryDescription(const std::vector<std::string>& recoveryFiles) {
    if (recoveryFiles.empty()) throw OperationError("No recovery file to read");
    return ReadFiles(recoveryFiles, true);
}

std::optional<Md5Digest> FirstPartMd5(std::string_view path) {
    try {
        const InputFile input(path);
        std::string first(static_cast<std::size_t>(std::min<std::int64_t>(
                              input.SizeAtOpen(), packets::kFirstPartSize)),
                          '\0');
        if (input.ReadAt(0, first.data(), first.size()) != first.size()) return std::nullopt;
        return Md5Of(first.data(), first.size());
    } catch (const OperationError&) {
        return std::nullopt;
    }
}

}  // namespace tavrin
