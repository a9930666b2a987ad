// Putting a finished file under its final name, and taking away one that
// could not be finished. One file per system behind this header.
#pragma once

#include <string_view>

#include "ops/files/file_streams.h"

namespace tavrin {

// Renames from to to, never replacing an entry of that name (that is an
// error, and both stay as they are). Throws FileCreateError naming to.
void RenameWithoutReplacing(std::string_view from, std::string_view to);

// Gives a file without a name (OutputFile::Mode::Unnamed) the name path,
// never replacing an entry of that name (OutputExistsError naming
// shownPath); other errors are FileCreateError naming shownPath.
void LinkUnnamedFile(const OutputFile& file, std::string_view path, std::string_view shownPath);

// Removes the file, if it can; for cleaning up after a failure, where a
// second error would only hide the first.
void RemoveFileQuietly(std::string_view path) noexcept;

}  // namespace tavrin
