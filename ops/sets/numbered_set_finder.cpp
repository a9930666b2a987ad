#include "ops/sets/numbered_set_finder.h"

#include <algorithm>
#include <exception>
#include <map>
#include <optional>
#include <set>
#include <utility>

#include "ops/checksums/checksum_list.h"
#include "ops/files/file_streams.h"
#include "ops/files/path_rules.h"
#include "ops/sets/list_contract.h"
#include "ops/sets/numbered_keys.h"

namespace tavrin {
namespace {

struct GivenList {
    std::string path;
    ChecksumList list;
};

std::string ListNotDataText(const GivenList& given) {
    return ListNotDataText(given.path, given.list.kind);
}

std::string ListAloneText(const GivenList& given) {
    return Quoted(given.path) + " is " + std::string(ListKindText(given.list.kind)) +
           " that vouches for no numbered pieces beside it: give the pieces themselves.";
}

std::string ListAmongPiecesText(const GivenList& given) {
    return Quoted(given.path) + " is " + std::string(ListKindText(given.list.kind)) +
           ", yet named as a piece of the set beside it: move it away from the pieces.";
}

std::string SeveralSetsText(const GivenList& given) {
    return Quoted(given.path) +
           " lists the pieces of more than one set; name one of their pieces instead.";
}

// Whether every path lies in one folder, however spelled.
bool InOneFolder(const Named& named) {
    const auto folderOf = [](const SetFileName& n) {
        return IdentityOf(n.folder.empty() ? "." : n.folder);
    };
    const std::optional<FileIdentity> first = folderOf(named.front());
    for (const SetFileName& n : named) {
        if (folderOf(n) != first) return false;
    }
    return true;
}

// The set a list given alone vouches for: the one its listed pieces are
// of, else the one beside it that proposes a name the list gives the whole.
std::optional<SetKey> KeyOfList(const GivenList& given, const FolderNames& folder,
                                std::string& refusal) {
    NameSet names;
    for (const auto& [name, digest] : given.list.entries) names.insert(name);
    std::vector<SetKey> keys = KeysOfListedNames(names, folder);
    if (keys.empty()) {
        std::vector<std::string> wholes(names.begin(), names.end());
        if (given.list.whole) {
            wholes = {NameOfSetFile(given.path).listFor, FileNamePart(given.list.whole->name)};
        }
        for (const std::string& whole : wholes) {
            for (SetKey& key : folder.KeysProposing(whole)) {
                if (std::find(keys.begin(), keys.end(), key) == keys.end()) keys.push_back(key);
            }
            if (keys.size() > 1) break;
        }
    }
    if (keys.size() == 1) return keys.front();
    refusal = keys.empty() ? ListAloneText(given) : SeveralSetsText(given);
    return std::nullopt;
}

// The first number of the set's: 0 where its piece is there or listed
// ("NAME.000", "x00", "xaa"), else 1.
std::uint64_t FirstPlace(const SetKey& key, const std::map<std::uint64_t, std::string>& present,
                         const std::map<std::uint64_t, std::string>& listed) {
    if (key.form == NumberedForm::SplitLetters) return 0;
    return present.count(0) != 0 || listed.count(0) != 0 ? 0 : 1;
}

// The set's pieces: those its contract lists when it lists pieces, else
// those there; each gap in the numbers stands as its first missing piece.
// Pieces there that a list of pieces leaves out are unlisted.
void PlacePieces(SplitSet& set, const SetKey& key,
                 const std::map<std::uint64_t, std::string>& present) {
    const NumberedSequence sequence = key.Sequence();
    std::map<std::uint64_t, std::string> listed;
    if (set.list) {
        for (const auto& [name, digest] : set.list->pieces)
            listed.emplace(*sequence.PlaceOf(name), name);
    }
    const std::map<std::uint64_t, std::string>& places = listed.empty() ? present : listed;
    std::uint64_t expected = FirstPlace(key, present, listed);
    for (const auto& [place, name] : places) {
        while (expected < place && present.count(expected) != 0) ++expected;
        if (expected < place) {
            const std::string missing = sequence.NameAt(expected, name.size() - key.key.size());
            set.pieces.push_back({missing, PathIn(set.folder, missing), false});
        }
        set.pieces.push_back({name, PathIn(set.folder, name), false});
        expected = place + 1;
    }
    if (listed.empty()) return;
    for (const auto& [place, name] : present) {
        if (listed.count(place) == 0) set.unlisted.push_back(PathIn(set.folder, name));
    }
}

// The pieces of the key lying in the folder, by number; a refusal when
// two carry one number ("data.bin.001" and "data.bin.0001").
std::optional<std::map<std::uint64_t, std::string>> PiecesThere(const SetKey& key,
                                                                const FolderNames& folder,
                                                                std::string& refusal) {
    const NumberedSequence sequence = key.Sequence();
    std::map<std::uint64_t, std::string> present;
    const NameSet& names = folder.Names();
    for (auto at = names.lower_bound(key.key);
         at != names.end() && FileNameStartsWith(*at, key.key); ++at) {
        const std::optional<std::uint64_t> place = sequence.PlaceOf(*at);
        if (!place) continue;
        const auto [taken, added] = present.emplace(*place, *at);
        if (!added) {
            refusal = "Pieces " + Quoted(PathIn(folder.Folder(), taken->second)) + " and " +
                      Quoted(PathIn(folder.Folder(), *at)) +
                      " have the same number: rename or move one of them.";
            return std::nullopt;
        }
    }
    return present;
}

// Two lists of one kind of checksum that give different ones for a piece,
// or for the whole: one of them is wrong (a stranger's, a stale one), and
// which cannot be told; the text saying so, none when they agree.
std::optional<std::string> Disagreement(const std::vector<ListContract>& contracts) {
    for (std::size_t a = 0; a < contracts.size(); ++a) {
        for (std::size_t b = a + 1; b < contracts.size(); ++b) {
            const ListContract& x = contracts[a];
            const ListContract& y = contracts[b];
            // Lists of the pieces name the same pieces, of whatever kind.
            if (!x.pieces.empty() && !y.pieces.empty()) {
                for (const auto& [one, other] : {std::pair(&x, &y), std::pair(&y, &x)}) {
                    for (const auto& entry : one->pieces) {
                        if (other->pieces.count(entry.first) == 0) {
                            return Quoted(one->path) + " lists \"" + PrintableName(entry.first) +
                                   "\", which " + Quoted(other->path) +
                                   " does not: move away the one that is wrong, or give the "
                                   "right one with the pieces.";
                        }
                    }
                }
            }
            if (x.digest != y.digest) continue;
            std::optional<std::string> name;
            for (const auto& [piece, digest] : x.pieces) {
                const auto other = y.pieces.find(piece);
                if (other != y.pieces.end() && other->second != digest) {
                    name = piece;
                    break;
                }
            }
            if (!name && x.whole && y.whole && x.whole->digest != y.whole->digest) {
                name = x.whole->name;
            }
            if (name) {
                return Quoted(x.path) + " and " + Quoted(y.path) + " give different checksums for \"" +
                       PrintableName(*name) +
                       "\": move away the one that is wrong, or give the right one with the pieces.";
            }
        }
    }
    return std::nullopt;
}

SetFinding SetOfKey(const SetKey& key, const FolderNames& folder, const Named& chosen,
                    const std::vector<GivenList>& given, bool listsAlone,
                    const std::vector<std::string>& chosenRecovery) {
    for (const GivenList& list : given) {
        if (IsAmongPieces(key, FileNamePart(list.path), folder)) {
            return Refusal(ListAmongPiecesText(list));
        }
    }
    std::vector<ListContract> contracts;
    std::vector<std::string> givenPaths;
    for (const GivenList& list : given) {
        std::optional<ListContract> contract = ContractOf(list.list, key);
        if (!contract) return Refusal(listsAlone ? ListAloneText(list) : ListNotDataText(list));
        contracts.push_back(std::move(*contract));
        givenPaths.push_back(list.path);
    }
    if (given.empty()) {
        for (ChecksumList& list : ListsBeside(folder, key)) {
            if (IsAmongPieces(key, FileNamePart(list.path), folder)) {
                return Refusal(ListAmongPiecesText({list.path, std::move(list)}));
            }
            if (std::optional<ListContract> contract = ContractOf(list, key)) {
                contracts.push_back(std::move(*contract));
            }
        }
    }
    std::string refusal;
    const auto present = PiecesThere(key, folder, refusal);
    if (!present) return Refusal(refusal);
    if (std::optional<std::string> disagreement = Disagreement(contracts)) {
        return Refusal(std::move(*disagreement));
    }
    SplitSet set;
    set.folder = folder.Folder();
    set.stem = key.key;
    set.numbered = key.Described();
    if (const std::optional<std::size_t> strongest = StrongestContract(contracts, key)) {
        set.contract = SetContract::ChecksumList;
        set.list = contracts[*strongest];
        set.contractPath = set.list->path;
        set.lists.push_back(set.contractPath);
    }
    // Every list that vouches for the set is read, given or beside it: never
    // joined as data, never the output, and the join checked against each.
    for (const ListContract& contract : contracts) {
        if (contract.path == set.contractPath) continue;
        set.lists.push_back(contract.path);
        set.otherLists.push_back(contract);
    }
    PlacePieces(set, key, *present);
    // Several lists found beside the set, not given: any of them may be a
    // stranger's, and what recovery data rebuilds could be checked against
    // one that lies. The recovery files stay out of it; the user may name
    // the list to go by.
    const bool listsOfStrangers = given.empty() && contracts.size() > 1;
    if (listsOfStrangers && !chosenRecovery.empty()) {
        return Refusal(Quoted(chosenRecovery.front()) + " cannot rebuild pieces of this set: " +
                       std::to_string(contracts.size()) +
                       " checksum files beside it vouch for it; name the one to go by with "
                       "the pieces.");
    }
    if (!listsOfStrangers) {
        if (std::string refused = AttachRecovery(set, key, chosenRecovery); !refused.empty()) {
            return Refusal(std::move(refused));
        }
    }
    if (set.pieces.empty()) return {};
    return WithChosen(std::move(set), chosen, givenPaths);
}

}  // namespace

std::string ListNotDataText(const std::string& path, ChecksumListKind kind) {
    return Quoted(path) + " is " + std::string(ListKindText(kind)) +
           ", not a piece: the other files given are no set of pieces it vouches for; leave it "
           "out of the files to join.";
}

std::string OtherFormText(const std::string& path) {
    return Quoted(path) +
           " is a checksum file of a form this program cannot read, not a piece: leave it out "
           "of the files to join.";
}

SetFinding FindNumberedSet(const Named& named, const NumberedRecovery* recovery) {
    std::vector<GivenList> lists;
    // Files named as checksum files that are not read as lists: those that
    // do not read as their kind (with why), and those of other forms.
    std::vector<std::pair<const SetFileName*, std::exception_ptr>> unread;
    Named pieces;
    for (const SetFileName& n : named) {
        if (recovery && n.kind == SetFileKind::Recovery) continue;
        if (n.kind == SetFileKind::ChecksumList) {
            try {
                lists.push_back({n.path, ReadChecksumList(n.path, n.listKind)});
            } catch (const ManifestError&) {
                unread.emplace_back(&n, std::current_exception());
            }
        } else if (n.kind == SetFileKind::OtherChecksumFile) {
            unread.emplace_back(&n, nullptr);
        } else {
            pieces.push_back(n);
        }
    }
    // A checksum file is never data: the first that is no piece is refused.
    const auto refuseUnread = [&](const std::pair<const SetFileName*, std::exception_ptr>& file) {
        if (file.second) std::rethrow_exception(file.second);
        return Refusal(OtherFormText(file.first->path));
    };
    const auto noSet = [&] {
        if (!unread.empty()) return refuseUnread(unread.front());
        return lists.empty() ? SetFinding{} : Refusal(ListNotDataText(lists.front()));
    };
    if (named.empty()) return noSet();
    if (!InOneFolder(named)) {
        // A list's names are of files beside it, never of files elsewhere.
        if (lists.empty() || !unread.empty()) return noSet();
        return Refusal(Quoted(lists.front().path) + " is " +
                       std::string(ListKindText(lists.front().list.kind)) +
                       " of files beside it, and the other files given lie in another folder: "
                       "give the list with the pieces beside it, or the pieces alone.");
    }
    const FolderNames folder(named.front().folder);
    std::optional<SetKey> key;
    if (recovery && pieces.empty() && lists.empty()) {
        key = recovery->key;
    } else if (!pieces.empty()) {
        NameSet listed;
        for (const GivenList& list : lists) {
            for (const auto& [name, digest] : list.list.entries) listed.insert(name);
        }
        std::vector<std::string> names;
        for (const SetFileName& n : pieces) names.push_back(n.name);
        key = KeyOfNames(names, folder, listed);
        if (!key) return noSet();
        // GNU split's pieces may carry a checksum file's name ("data.crc" of
        // "split -a3 file data."): one that does not read as one, among
        // the set's pieces, is a piece.
        for (const auto& file : unread) {
            if (!IsAmongPieces(*key, file.first->name, folder)) return refuseUnread(file);
        }
    } else if (!unread.empty()) {
        return refuseUnread(unread.front());
    } else {
        std::string refusal;
        key = KeyOfList(lists.front(), folder, refusal);
        if (!key) return Refusal(refusal);
    }
    if (recovery && *key != recovery->key) {
        return Refusal(Quoted(recovery->files.front()) +
                       " describes the pieces of another set than the files given with it.");
    }
    return SetOfKey(*key, folder, named, lists, pieces.empty(),
                    recovery ? recovery->files : std::vector<std::string>{});
}

}  // namespace tavrin
