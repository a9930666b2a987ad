#include "ops/sets/numbered_keys.h"

#include <algorithm>
#include <utility>

#include "ops/files/file_search.h"

namespace tavrin {
namespace {

// Whether a GNU split suffix is a set's first number: "aa...", "00...",
// or "0...01" (numbered from 1).
bool IsFirstNumber(const NumberedName& reading) {
    const std::string& number = reading.number;
    if (reading.form == NumberedForm::SplitLetters) {
        return std::all_of(number.begin(), number.end(), [](char c) { return c == 'a'; });
    }
    const std::string_view lead(number.data(), number.size() - 1);
    return std::all_of(lead.begin(), lead.end(), [](char c) { return c == '0'; }) &&
           (number.back() == '0' || number.back() == '1');
}

// The key of a name in a form that says what it is.
std::optional<SetKey> PlainKeyOf(std::string_view name) {
    const std::optional<NumberedName> numbered = ParseNumberedName(name);
    if (!numbered) return std::nullopt;
    return SetKey{numbered->form, numbered->key, 0};
}

// Whether every name could be a GNU split piece of that reading's prefix:
// the prefix, then at least two of the form's letters or digits.
bool AllReadAs(const std::vector<std::string>& names, const NumberedName& reading) {
    const bool letters = reading.form == NumberedForm::SplitLetters;
    return std::all_of(names.begin(), names.end(), [&](const std::string& name) {
        if (name.size() < reading.key.size() + 2 || !FileNameStartsWith(name, reading.key)) {
            return false;
        }
        return std::all_of(
            name.begin() + static_cast<std::ptrdiff_t>(reading.key.size()), name.end(),
            [&](char c) { return letters ? (c >= 'a' && c <= 'z') : (c >= '0' && c <= '9'); });
    });
}

// Whether the set's pieces there (and listed) leave no gap in its numbers
// from its first: what tells one set's pieces from stray files that happen
// to share a shorter prefix ("xaa" and "xab" beside "split -a3 file xz"'s
// "xzaaa", which reads as piece 650 of "x").
bool Contiguous(const SetKey& key, const NameSet& names, const NameSet& listed) {
    const NumberedSequence sequence = key.Sequence();
    std::set<std::uint64_t> places;
    for (const NameSet* source : {&names, &listed}) {
        for (auto at = source->lower_bound(key.key);
             at != source->end() && FileNameStartsWith(*at, key.key); ++at) {
            if (const std::optional<std::uint64_t> place = sequence.PlaceOf(*at)) {
                places.insert(*place);
            }
        }
    }
    if (places.empty()) return false;
    const std::uint64_t first =
        *places.begin() == 1 && key.form == NumberedForm::SplitDigits ? 1 : 0;
    return *places.begin() == first && *places.rbegin() - first + 1 == places.size();
}

void AddKey(std::vector<SetKey>& keys, SetKey key) {
    if (std::find(keys.begin(), keys.end(), key) == keys.end()) keys.push_back(std::move(key));
}

}  // namespace

const NameSet& FolderNames::Names() const {
    if (!names_) {
        std::vector<std::string> entries = EntryNamesIn(folder_.empty() ? "." : folder_);
        names_.emplace(std::make_move_iterator(entries.begin()),
                       std::make_move_iterator(entries.end()));
    }
    return *names_;
}

std::vector<SetKey> FolderNames::KeysProposing(const std::string& original) const {
    if (!byOriginal_) {
        byOriginal_.emplace();
        for (const std::string& name : Names()) {
            if (const std::optional<SetKey> key = PlainKeyOf(name)) {
                AddKey((*byOriginal_)[OriginalOfKey(key->form, key->key)], *key);
                continue;
            }
            // GNU split's pieces propose a name only after a prefix ending in ".".
            const std::size_t dot = name.rfind('.');
            if (dot == std::string::npos || dot == 0) continue;
            for (const NumberedName& reading : SplitNameReadings(name)) {
                if (reading.key.size() != dot + 1 || !IsFirstNumber(reading)) continue;
                if (const std::size_t width = SplitEvidence(reading.form, reading.key, Names())) {
                    AddKey((*byOriginal_)[OriginalOfKey(reading.form, reading.key)],
                           SetKey{reading.form, reading.key, width});
                }
            }
        }
    }
    const auto found = byOriginal_->find(original);
    return found == byOriginal_->end() ? std::vector<SetKey>{} : found->second;
}

bool IsAmongPieces(const SetKey& key, std::string_view name, const FolderNames& folder) {
    if (key.form != NumberedForm::SplitLetters && key.form != NumberedForm::SplitDigits) {
        return false;
    }
    const NumberedSequence sequence = key.Sequence();
    const std::optional<std::uint64_t> place = sequence.PlaceOf(name);
    if (!place) return false;
    return (*place > 0 && folder.Holds(sequence.NameAt(*place - 1, 0))) ||
           folder.Holds(sequence.NameAt(*place + 1, 0));
}

std::size_t SplitEvidence(NumberedForm form, const std::string& key, const NameSet& names,
                          const NameSet& moreNames) {
    const auto held = [&](const std::string& name) {
        return names.count(name) != 0 || moreNames.count(name) != 0;
    };
    for (std::size_t width = 2; width <= kMaxSplitSuffix; ++width) {
        const NumberedSequence sequence(form, key, width);
        std::uint64_t first = 0;
        if (!held(sequence.NameAt(0, width))) {
            if (form != NumberedForm::SplitDigits || !held(sequence.NameAt(1, width))) continue;
            first = 1;  // split --numeric-suffixes=1
        }
        for (const NameSet* source : {&names, &moreNames}) {
            for (auto at = source->lower_bound(key);
                 at != source->end() && FileNameStartsWith(*at, key); ++at) {
                const std::optional<std::uint64_t> place = sequence.PlaceOf(*at);
                if (place && *place > first) return width;
            }
        }
    }
    return 0;
}

std::optional<SetKey> KeyOfNames(const std::vector<std::string>& names, const FolderNames& folder,
                                 const NameSet& listed) {
    if (names.empty()) return std::nullopt;
    if (const std::optional<SetKey> key = PlainKeyOf(names.front())) {
        const bool same = std::all_of(names.begin(), names.end(), [&](const std::string& name) {
            return PlainKeyOf(name) == key;
        });
        return same ? key : std::nullopt;
    }
    // The shortest prefix first: "xzaaa" is piece 650 of "x" before it is
    // the first piece of "xz", unless the pieces of "x" there leave a gap
    // and those of a longer prefix do not: a set takes its own files, not
    // strays of a shorter prefix. With gaps in all, the shortest (a set
    // with a piece missing).
    std::optional<SetKey> gapped;
    for (const NumberedName& reading : SplitNameReadings(names.front())) {
        if (!AllReadAs(names, reading)) continue;
        const std::size_t width = SplitEvidence(reading.form, reading.key, folder.Names(), listed);
        if (width == 0) continue;
        const SetKey key{reading.form, reading.key, width};
        const NumberedSequence sequence = key.Sequence();
        if (std::all_of(names.begin(), names.end(),
                        [&](const std::string& name) { return sequence.PlaceOf(name); })) {
            if (Contiguous(key, folder.Names(), listed)) return key;
            if (!gapped) gapped = key;
        }
    }
    return gapped;
}

std::vector<SetKey> KeysOfListedNames(const NameSet& names, const FolderNames& folder) {
    std::vector<SetKey> keys;
    for (const std::string& name : names) {
        if (keys.size() > 1) break;
        if (const std::optional<SetKey> key = PlainKeyOf(name)) {
            AddKey(keys, *key);
            continue;
        }
        // A GNU split set shows by its first piece; its shortest prefix
        // counts. A piece of a set found ("x0100" of "x", split -a4 -d) is
        // no first piece of another ("x01").
        const bool placed = std::any_of(keys.begin(), keys.end(), [&](const SetKey& key) {
            return key.Sequence().PlaceOf(name).has_value();
        });
        if (placed) continue;
        for (const NumberedName& reading : SplitNameReadings(name)) {
            if (!IsFirstNumber(reading)) continue;
            if (const std::size_t width =
                    SplitEvidence(reading.form, reading.key, names, folder.Names())) {
                AddKey(keys, SetKey{reading.form, reading.key, width});
                break;
            }
        }
    }
    return keys;
}

}  // namespace tavrin
