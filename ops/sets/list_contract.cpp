/*
 * Chooses which checksum lists beside a numbered set vouch for it, and which one is its contract.
 * ListsBeside reads candidate lists from a folder. ContractOf turns each list into a ListContract
 * holding only the entries for the set's pieces and for its proposed original. StrongestContract
 * then picks one of those contracts. Each step works out the original from the key through
 * OriginalOfKey, so an empty original turns off every whole-file match.
 */
#include "ops/sets/list_contract.h"

#include <algorithm>

#include "ops/files/path_rules.h"
#include "ops/pieces/set_file_name.h"
#include "ops/sets/chosen_pieces.h"

namespace tavrin {
namespace {

// The last part of a name a list gives: after its last "/" or "\".
std::string_view LastPart(std::string_view name) {
    // Example: "sums\\data.bin" gives "data.bin"; a name with no delimiter comes back whole.
    const std::size_t delimiter = name.find_last_of("/\\");
    return delimiter == std::string_view::npos ? name : name.substr(delimiter + 1);
}

// Stronger checksums first.
int Strength(ChecksumListKind kind) {
    // Lower numbers win, because StrongestContract takes the minimum rank.
    switch (kind) {
        case ChecksumListKind::Sha512:
            return 0;
        case ChecksumListKind::Sha256:
            return 1;
        case ChecksumListKind::Sha1:
            return 2;
        case ChecksumListKind::Md5:
            return 3;
        case ChecksumListKind::Sfv:
            return 4;
        case ChecksumListKind::FileManagerCrc:
            return 5;
    }
    // Reached only for a value outside the listed kinds, which then ranks below all of them.
    return 6;
}

// True when the list's own file name marks it as a list for original, e.g. "data.bin.md5" for
// "data.bin"; an empty original matches nothing.
bool NamedFor(const std::string& listPath, const std::string& original) {
    const SetFileName named = NameOfSetFile(listPath);
    return !original.empty() && named.kind == SetFileKind::ChecksumList &&
           SameFileName(named.listFor, original);
}

}  // namespace

std::optional<ListContract> ContractOf(const ChecksumList& list, const SetKey& key) {
    const std::string original = OriginalOfKey(key.form, key.key);
    ListContract contract;
    contract.path = list.path;
    contract.kind = list.kind;
    contract.digest = list.digest;
    contract.wholeSize = list.size;
    const NumberedSequence sequence = key.Sequence();
    for (const auto& [name, digest] : list.entries) {
        // Entries that do not read as a place in the set's numbering are dropped, so other files
        // in a sums list never become pieces.
        if (sequence.PlaceOf(name)) contract.pieces.emplace(name, digest);
    }
    if (list.whole) {
        // A file manager's list is of one file: the one it is named for, or names.
        if (NamedFor(list.path, original) ||
            (!original.empty() && SameFileName(LastPart(list.whole->name), original))) {
            contract.whole = list.whole;
        }
    } else if (const auto whole = list.entries.find(original);
               !original.empty() && whole != list.entries.end()) {
        contract.whole = ManifestLine{whole->second, original};
    }
    // A list with no piece entries and no entry for the whole says nothing of this set.
    if (contract.pieces.empty() && !contract.whole) return std::nullopt;
    return contract;
}

std::vector<ChecksumList> ListsBeside(const FolderNames& folder, const SetKey& key) {
    const std::string original = OriginalOfKey(key.form, key.key);
    const NumberedSequence sequence = key.Sequence();
    const auto ofTheSet = [&](std::string_view word) {
        return sequence.PlaceOf(word) || (!original.empty() && SameFileName(word, original));
    };
    std::vector<ChecksumList> lists;
    for (const std::string& name : folder.Names()) {
        SetFileName named = NameOfSetFile(name);
        // Named as a manifest of ours would be, and named for this set: a sha256sum list.
        if (named.kind == SetFileKind::Manifest && SameFileName(named.stem, original)) {
            named.kind = SetFileKind::ChecksumList;
            named.listKind = ChecksumListKind::Sha256;
            named.listFor = named.stem;
        }
        if (named.kind != SetFileKind::ChecksumList) continue;
        const bool namedForSet = !named.listFor.empty() && SameFileName(named.listFor, original);
        // A list named for some other file is skipped, and so is any named list when the original
        // is unknown; unnamed sums lists are always read.
        if (!named.listFor.empty() && (original.empty() || !namedForSet)) continue;
        const std::string path = PathIn(folder.Folder(), name);
        try {
            lists.push_back(ReadChecksumList(path, named.listKind));
        } catch (const ManifestError&) {
            // A GNU split piece under a list's name, or a list of other
            // files: nothing that vouches for the set, and no reason to refuse it.
            if (IsAmongPieces(key, name, folder)) continue;
            // The error is rethrown only when the list is named for the set or names one of its
            // files, because then it may be the contract.
            if (!namedForSet && !ListNamesAny(path, ofTheSet)) continue;
            throw;
        }
    }
    return lists;
}

std::optional<std::size_t> StrongestContract(const std::vector<ListContract>& contracts,
                                             const SetKey& key) {
    if (contracts.empty()) return std::nullopt;
    const std::string original = OriginalOfKey(key.form, key.key);
    const auto rank = [&](const ListContract& c) {
        // Tuples compare field by field: strength, then named-for-the-set, then path, so a tie
        // ends on the path. Example: "SHA256SUMS" ranks (1,1,…) and "data.bin.sha256" ranks
        // (1,0,…), so the latter wins.
        return std::make_tuple(Strength(c.kind), NamedFor(c.path, original) ? 0 : 1, c.path);
    };
    const auto strongest = std::min_element(
        contracts.begin(), contracts.end(),
        [&](const ListContract& a, const ListContract& b) { return rank(a) < rank(b); });
    return static_cast<std::size_t>(strongest - contracts.begin());
}

}  // namespace tavrin
