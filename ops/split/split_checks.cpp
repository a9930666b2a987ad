/*
 * Checks that come before a split: the input path, the output folder, and whether numbered piece
 * names are free. Each returns no value when its check passes, or else a SplitRefused carrying a
 * refusal kind and the notice to show.
 */
#include "ops/split/split_checks.h"

#include <utility>

#include "ops/files/file_search.h"
#include "ops/files/path_rules.h"
#include "ops/pieces/set_file_name.h"

namespace tavrin {

std::optional<SplitRefused> CheckInputFile(const std::string& path, std::string notice) {
    if (FileExists(path)) return std::nullopt;
    SplitRefusal kind = SplitRefusal::InputMissing;
    // The folder test comes before the entry test because a folder is an entry too. All three
    // kinds carry the caller's notice.
    if (DirectoryExists(path)) {
        kind = SplitRefusal::InputIsAFolder;
    } else if (EntryExists(path)) {
        kind = SplitRefusal::InputNotAFile;
    }
    return SplitRefused{kind, std::move(notice)};
}

std::optional<SplitRefused> CheckOutputFolder(const std::string& folder) {
    if (DirectoryExists(folder)) return std::nullopt;
    return SplitRefused{
        EntryExists(folder) ? SplitRefusal::OutputNotAFolder : SplitRefusal::OutputFolderMissing,
        "Directory does not exists " + folder};
}

std::optional<SplitRefused> CheckNumberedNamesFree(const std::string& folder,
                                                   std::string_view name) {
    // Stops at the first matching entry in the order EntryNamesIn gives, and hands its full path
    // along with the refusal.
    for (const std::string& entry : EntryNamesIn(folder)) {
        if (!IsNumberedSplitFileName(entry, name)) continue;
        const std::string path = WithTrailingDelimiter(folder) + entry;
        return SplitRefused{SplitRefusal::NameTaken, "File already exists: " + path, path};
    }
    return std::nullopt;
}

}  // namespace tavrin
