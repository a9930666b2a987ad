#include "ops/sets/recovery_beside.h"

#include <algorithm>
#include <map>
#include <optional>
#include <set>

#include "ops/base/operation_error.h"
#include "ops/checksums/md5.h"
#include "ops/files/file_search.h"
#include "ops/files/path_rules.h"
#include "ops/pieces/piece_order.h"
#include "ops/pieces/set_file_name.h"
#include "ops/recovery/recovery_set.h"
#include "ops/sets/chosen_pieces.h"

namespace tavrin {

Beside FilesBeside(const std::string& folder, const std::string& stem, const std::string& tail) {
    Beside beside;
    for (const std::string& entry : EntryNamesIn(folder)) {
        const SetFileName named = NameOfSetFile(entry);
        if (named.stem != stem) continue;
        if (named.kind == SetFileKind::Piece && (tail.empty() || named.piece->tail == tail)) {
            beside.pieces.push_back(entry);
        }
        // The index first: it is the smallest, and the one other programs name.
        if (named.kind == SetFileKind::Recovery) {
            const bool index = entry == stem + std::string(kRecoveryExtension);
            beside.recoveryFiles.insert(
                index ? beside.recoveryFiles.begin() : beside.recoveryFiles.end(),
                PathIn(folder, entry));
        }
    }
    beside.pieces = InPieceOrder(std::move(beside.pieces));
    return beside;
}

namespace {

// Whether the set describes something, and nothing but files in the
// folder whose names isPiece accepts.
bool SetDescribesOnly(const RecoverySet& described, const std::string& folder,
                      const std::function<bool(const std::string&)>& isPiece) {
    return !described.files.empty() &&
           std::all_of(described.files.begin(), described.files.end(),
                       [&](const ProtectedFile& file) {
                           const std::string path = described.PathOf(file);
                           return DirectoryPart(path) == folder && isPiece(FileNamePart(path));
                       });
}

}  // namespace

bool DescribesOnly(const std::vector<std::string>& recoveryFiles, const std::string& folder,
                   const std::function<bool(const std::string&)>& isPiece) {
    if (recoveryFiles.empty()) return false;
    try {
        return SetDescribesOnly(ReadRecoveryDescription(recoveryFiles), folder, isPiece);
    } catch (const OperationError&) {
        return false;  // unreadable, or no set at all: not this one's
    }
}

namespace {

// How much of strangers' recovery files beside a set is read to learn what
// they describe: no file larger than a generous index, and no more in all,
// so a folder of junk ".par2" files cannot make every check read them.
constexpr std::int64_t kDescriptionFileBudget = std::int64_t{16} << 20;
constexpr std::int64_t kDescriptionsBudget = std::int64_t{64} << 20;

// The MD5 of each file's first 16 KiB, as recovery data knows a file:
// each file read once, however many sets describe it.
class FileHeads {
  public:
    std::optional<Md5Digest> Of(const std::string& path) {
        const auto known = heads_.find(path);
        if (known != heads_.end()) return known->second;
        return heads_[path] = FirstPartMd5(path);
    }

  private:
    std::map<std::string, std::optional<Md5Digest>> heads_;
};

// How many of the described files lie there as the description has them:
// of its size, with its first 16 KiB's MD5 (all a description gives that
// is cheap to check).
std::size_t FilesAsDescribed(const RecoverySet& described, FileHeads& heads) {
    std::size_t agreeing = 0;
    for (const ProtectedFile& file : described.files) {
        const std::string path = described.PathOf(file);
        if (RegularFileSize(path) != file.size) continue;
        if (heads.Of(path) == file.md5First16k) ++agreeing;
    }
    return agreeing;
}

}  // namespace

std::vector<std::string> RecoveryDescribingOnly(
    const std::string& folder, const std::string& skipStem,
    const std::function<bool(const std::string&)>& isPiece) {
    // Each stem's files (the index first) from one listing: a folder of many
    // others' sets is listed once, not once each.
    std::map<std::string, std::vector<std::string>> byStem;
    for (const std::string& entry : EntryNamesIn(folder)) {
        const SetFileName named = NameOfSetFile(entry);
        if (named.kind == SetFileKind::Recovery && named.stem != skipStem) {
            std::vector<std::string>& files = byStem[named.stem];
            const bool index = entry == named.stem + std::string(kRecoveryExtension);
            files.insert(index ? files.begin() : files.end(), PathIn(folder, entry));
        }
    }
    std::int64_t budget = kDescriptionsBudget;
    FileHeads heads;
    std::vector<std::string> best;
    std::size_t bestAgreeing = 0;
    for (const auto& [stem, files] : byStem) {
        // The index, else the smallest volume, describes the set whole.
        std::string describing;
        std::int64_t describingSize = 0;
        for (const std::string& file : files) {
            const std::optional<std::int64_t> size = RegularFileSize(file);
            if (!size) continue;
            if (describing.empty() || *size < describingSize) {
                describing = file;
                describingSize = *size;
            }
            if (FileNamePart(file) == stem + std::string(kRecoveryExtension)) break;
        }
        if (describing.empty() || describingSize > kDescriptionFileBudget ||
            describingSize > budget) {
            continue;
        }
        budget -= describingSize;
        std::optional<RecoverySet> described;
        try {
            described = ReadRecoveryDescription({describing});
        } catch (const OperationError&) {
            continue;  // unreadable, or no set at all: not this one's
        }
        if (!SetDescribesOnly(*described, folder, isPiece)) continue;
        // Of several, the one that agrees with most of the pieces as they
        // lie: a stranger's describing other bytes under their names
        // cannot hide the user's own.
        const std::size_t agreeing = FilesAsDescribed(*described, heads);
        if (best.empty() || agreeing > bestAgreeing) {
            best = files;
            bestAgreeing = agreeing;
        }
    }
    return best;
}

}  // namespace tavrin
