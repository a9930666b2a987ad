// Which numbered set of another tool's some names are pieces of, and on
// what evidence (numbered_set_finder.cpp's ground).
//
// "NAME.001" and "NAME.part1" say what they are. GNU split's names do not
// ("xaa" could be anyone's file, and "notes.md" reads as piece "md" of a
// split with the prefix "notes."), so a name is read as one only when the
// set it would belong to has its first piece there ("xaa", "x00", or
// "x01" for a split numbered from 1) and at least one more piece of it:
// in the folder, or among the names a checksum list gives. A lone "xaa" is
// no set; neither is any file whose would-be set has no first piece.
#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "ops/files/path_rules.h"
#include "ops/pieces/numbered_name.h"
#include "ops/pieces/numbered_sequence.h"
#include "ops/sets/split_set.h"

namespace tavrin {

// Names of files in one folder, matched as this system matches them.
using NameSet = std::set<std::string, FileNameOrder>;

// One numbered set's key: its form, what precedes the numbers, and for
// GNU split's forms the width of its first suffix.
struct SetKey {
    NumberedForm form = NumberedForm::Extension;
    std::string key;
    std::size_t firstWidth = 0;

    NumberedSequence Sequence() const { return {form, key, firstWidth}; }
    NumberedSet Described() const { return {form, key, firstWidth, OriginalOfKey(form, key)}; }
    // One set's key however its names' letter case goes where the system ignores it.
    bool operator==(const SetKey& other) const {
        return form == other.form && SameFileName(key, other.key) &&
               firstWidth == other.firstWidth;
    }
};

// The names of a folder's entries, read once, when first asked for.
class FolderNames {
  public:
    explicit FolderNames(std::string folder) : folder_(std::move(folder)) {}
    const std::string& Folder() const { return folder_; }
    const NameSet& Names() const;
    bool Holds(const std::string& name) const { return Names().count(name) != 0; }
    // The keys of the numbered sets lying there that propose this name for
    // their original ("data.bin" for "data.bin.001", "data.bin.part1" and
    // GNU split's "data.bin.aa"), GNU's on the evidence of their first
    // pieces.
    std::vector<SetKey> KeysProposing(const std::string& original) const;

  private:
    std::string folder_;
    mutable std::optional<NameSet> names_;
    mutable std::optional<std::map<std::string, std::vector<SetKey>, FileNameOrder>> byOriginal_;
};

// Whether a name that reads as a checksum file's ("data.crc") is rather
// a GNU split piece of the set of that key: a place in its numbers, with
// a piece of a neighbouring number there ("split -a3 file data." writes
// "data.crb", "data.crc", "data.crd").
bool IsAmongPieces(const SetKey& key, std::string_view name, const FolderNames& folder);

// For a GNU split form and prefix: the width of the set's first suffix
// when its first piece and another one are among the names; 0 when they
// are not.
std::size_t SplitEvidence(NumberedForm form, const std::string& key, const NameSet& names,
                          const NameSet& moreNames = {});

// The one key all the names (file name parts) share as pieces of one
// numbered set, GNU split's on the evidence of the names there (in the
// folder or among `listed`); none when they are not such pieces. Reads
// the folder only for GNU split's names.
std::optional<SetKey> KeyOfNames(const std::vector<std::string>& names, const FolderNames& folder,
                                 const NameSet& listed = {});

// The keys of the sets whose pieces a list's names are, in the list's own
// evidence and the folder's: the forms that say what they are, and GNU
// split's names whose first pieces the list gives or the folder holds. At most two: a second one
// means the names are of several sets.
std::vector<SetKey> KeysOfListedNames(const NameSet& names, const FolderNames& folder);

}  // namespace tavrin
