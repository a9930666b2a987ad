#include "ops/sets/chosen_pieces.h"

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <utility>

#include "ops/checksums/piece_verifier.h"
#include "ops/files/file_errors.h"
#include "ops/files/file_search.h"
#include "ops/files/file_streams.h"
#include "ops/files/path_rules.h"

namespace tavrin {

std::string Quoted(std::string_view path) {
    return "\"" + FullPathOf(path) + "\"";
}

std::string PathIn(std::string_view folder, std::string_view name) {
    return folder.empty() ? std::string(name) : WithTrailingDelimiter(folder) + std::string(name);
}

SetFinding Refusal(std::string text) {
    SetFinding refused;
    refused.refusal = std::move(text);
    return refused;
}

SetFinding WithChosen(SplitSet set, const Named& chosen,
                      const std::vector<std::string>& alsoOfTheSet) {
    // Pieces by identity, whatever names the paths use; pieces that are hard
    // links of each other (identical ones a tool deduplicated) by name too,
    // else the first of them not yet given. Maps, so that thousands of
    // links of one file cost no more than thousands of files.
    struct Links {
        std::vector<std::size_t> pieces;
        std::size_t next = 0;  // none before it is left to give
    };
    std::map<FileIdentity, Links> piecesAt;
    std::vector<std::optional<FileIdentity>> identities;
    std::map<std::string, std::size_t, FileNameOrder> byName;
    for (std::size_t i = 0; i < set.pieces.size(); ++i) {
        identities.push_back(IdentityOf(set.pieces[i].path));
        if (identities.back()) piecesAt[*identities.back()].pieces.push_back(i);
        byName.emplace(set.pieces[i].name, i);
    }
    std::set<std::optional<FileIdentity>> ofTheSet{IdentityOf(set.contractPath)};
    if (set.recovery) {
        for (const std::string& file : set.recovery->Files()) ofTheSet.insert(IdentityOf(file));
    }
    for (const std::string& file : alsoOfTheSet) ofTheSet.insert(IdentityOf(file));
    std::vector<bool> given(set.pieces.size(), false);
    std::size_t pieces = 0;
    for (const SetFileName& n : chosen) {
        const std::optional<FileIdentity> identity = IdentityOf(n.path);
        if (!identity) return Refusal(PieceMissingText(FullPathOf(n.path)));
        if (ofTheSet.count(identity) != 0) continue;
        const auto at = piecesAt.find(*identity);
        if (at == piecesAt.end()) {
            if (set.contractPath.empty()) {
                return Refusal(Quoted(n.path) + " is not one of the set's pieces: leave it out.");
            }
            return Refusal(Quoted(n.path) + " is not one of the pieces " +
                           FullPathOf(set.contractPath) + " lists.");
        }
        Links& links = at->second;
        const auto named = byName.find(n.name);
        std::optional<std::size_t> piece;
        if (named != byName.end() && identities[named->second] == identity &&
            !given[named->second]) {
            piece = named->second;
        } else {
            while (links.next < links.pieces.size() && given[links.pieces[links.next]]) {
                ++links.next;
            }
            if (links.next < links.pieces.size()) piece = links.pieces[links.next];
        }
        if (!piece) return Refusal(Quoted(n.path) + " is given twice.");
        given[*piece] = true;
        ++pieces;
    }
    SetFinding finding;
    for (std::size_t i = 0; i < set.pieces.size(); ++i) {
        // Nothing there, or no regular file: what recovery data may rebuild.
        if (!RegularFileSize(set.pieces[i].path)) {
            finding.missing.push_back(i);
        } else if (pieces > 1 && !given[i]) {
            finding.notGiven.push_back(i);
        }
    }
    finding.set = std::move(set);
    return finding;
}

}  // namespace tavrin
