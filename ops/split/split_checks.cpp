#include "ops/split/split_checks.h"

#include <utility>

#include "ops/files/file_search.h"

namespace tavrin {

std::optional<SplitRefused> CheckInputFile(const std::string& path, std::string notice) {
    if (FileExists(path)) return std::nullopt;
    SplitRefusal kind = SplitRefusal::InputMissing;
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

}  // namespace tavrin
