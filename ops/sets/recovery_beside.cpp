#include "ops/sets/recovery_beside.h"

#include <algorithm>
#include <set>

#include "ops/base/operation_error.h"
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

bool DescribesOnly(const std::vector<std::string>& recoveryFiles, const std::string& folder,
                   const std::function<bool(const std::string&)>& isPiece) {
    if (recoveryFiles.empty()) return false;
    try {
        const RecoverySet described = ReadRecoveryDescription(recoveryFiles);
        return !described.files.empty() &&
               std::all_of(described.files.begin(), described.files.end(),
                           [&](const ProtectedFile& file) {
                               const std::string path = described.PathOf(file);
                               return DirectoryPart(path) == folder && isPiece(FileNamePart(path));
                           });
    } catch (const OperationError&) {
        return false;  // unreadable, or no set at all: not this one's
    }
}

std::vector<std::string> RecoveryDescribingOnly(
    const std::string& folder, const std::string& skipStem,
    const std::function<bool(const std::string&)>& isPiece) {
    std::set<std::string> stems;
    for (const std::string& entry : EntryNamesIn(folder)) {
        const SetFileName named = NameOfSetFile(entry);
        if (named.kind == SetFileKind::Recovery && named.stem != skipStem) stems.insert(named.stem);
    }
    for (const std::string& stem : stems) {
        std::vector<std::string> files = FilesBeside(folder, stem).recoveryFiles;
        if (DescribesOnly(files, folder, isPiece)) return files;
    }
    return {};
}

}  // namespace tavrin
