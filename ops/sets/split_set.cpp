#include "ops/sets/split_set.h"

#include <algorithm>
#include <set>
#include <utility>

#include "ops/base/operation_error.h"
#include "ops/files/file_errors.h"
#include "ops/files/path_rules.h"
#include "ops/pieces/piece_name.h"
#include "ops/pieces/set_file_name.h"

namespace tavrin {
namespace {

// A name a new file of this system may take in the current folder, as it
// stands: no place, nothing hidden, nothing the system reads as a device,
// and none of the names a split gives its own files (a joined file named
// as a piece, a manifest or a recovery file would pass for one).
bool IsPlainName(std::string_view name) {
    return IsBareFileName(name) && name.front() != '.' &&
           NameOfSetFile(name).kind == SetFileKind::Other;
}

// The last part of a name a manifest gives for the whole input: after its
// last "/" or "\", whichever system made it.
std::string_view LastPart(std::string_view name) {
    const std::size_t delimiter = name.find_last_of("/\\");
    return delimiter == std::string_view::npos ? name : name.substr(delimiter + 1);
}

// Whether the name is one of the set's own files: a piece, a list.
bool IsFileOfSet(const SplitSet& set, std::string_view name) {
    const auto same = [&](std::string_view path) { return SameFileName(FileNamePart(path), name); };
    return std::any_of(set.pieces.begin(), set.pieces.end(),
                       [&](const SetPiece& piece) { return same(piece.name); }) ||
           std::any_of(set.unlisted.begin(), set.unlisted.end(), same) ||
           std::any_of(set.lists.begin(), set.lists.end(), same) || same(set.contractPath);
}

bool IsSplitStemName(const std::string& stem) {
    return ParsePieceName("1-" + stem).has_value();
}

}  // namespace

SetRecovery::SetRecovery(std::vector<std::string> files, std::vector<std::string> pieceNames,
                         std::string piecesFolder)
    : files_(std::move(files)),
      pieceNames_(std::move(pieceNames)),
      piecesFolder_(std::move(piecesFolder)) {}

const RecoverySet& SetRecovery::Read() const {
    if (!read_) Checked(ReadRecoverySet(files_), read_);
    return *read_;
}

const RecoverySet& SetRecovery::Describe() const {
    if (read_) return *read_;
    if (!described_) Checked(ReadRecoveryDescription(files_), described_);
    return *described_;
}

const RecoverySet& SetRecovery::Checked(RecoverySet set, std::optional<RecoverySet>& into) const {
    // Whatever the recovery data would rebuild takes a piece's name: it may
    // describe the split's pieces, where they lie, and nothing else.
    const std::set<std::string> pieces(pieceNames_.begin(), pieceNames_.end());
    for (const ProtectedFile& file : set.files) {
        const std::string path = set.PathOf(file);
        if (DirectoryPart(path) != piecesFolder_ || pieces.count(FileNamePart(path)) == 0) {
            throw OperationError(FullPathOf(files_.front()) +
                                 " does not describe the pieces of one split.");
        }
    }
    into = std::move(set);
    return *into;
}

std::vector<std::string> SplitSet::PiecePaths() const {
    std::vector<std::string> paths;
    for (const SetPiece& piece : pieces) paths.push_back(piece.path);
    return paths;
}

std::optional<std::size_t> SplitSet::PieceNamed(const std::string& name) const {
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        if (pieces[i].name == name) return i;
    }
    return std::nullopt;
}

std::vector<const ListContract*> SplitSet::Lists() const {
    std::vector<const ListContract*> all;
    if (list) all.push_back(&*list);
    for (const ListContract& other : otherLists) all.push_back(&other);
    return all;
}

std::optional<std::string> OriginalName(const SplitSet& set) {
    if (set.manifest && set.manifest->whole) {
        const std::string_view name = LastPart(set.manifest->whole->name);
        if (IsPlainName(name)) return std::string(name);
    }
    // Another tool's pieces carry the original's name in their own.
    if (set.numbered) {
        if (IsPlainName(set.numbered->original)) return set.numbered->original;
        // A list's name for the whole is a stranger's: never one of the set's files.
        if (set.list && set.list->whole) {
            const std::string_view name = LastPart(set.list->whole->name);
            if (IsPlainName(name) && !IsFileOfSet(set, name)) return std::string(name);
        }
        return std::nullopt;
    }
    if (!IsSplitStemName(set.stem)) return std::nullopt;
    const std::string base = BaseOfPieceStem(set.stem);
    if (IsPlainName(base)) return base;
    return std::nullopt;
}

}  // namespace tavrin
