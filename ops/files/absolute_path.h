// Paths made absolute the way this system takes them, as a file picker
// would give them (absolute_path_<system>.cpp).
#pragma once

#include <string>
#include <string_view>

namespace tavrin {

// The path made absolute against the current folder. On POSIX systems
// without "." steps; ".." steps stay: through a link they lead elsewhere
// than the text suggests. On Windows by the system's own rules (drive-
// relative paths, "." and ".." steps, "/" taken as "\"), so that a UNC path
// (\\server\share\...) stays on its server, and a "\\?\" path, which the
// system takes as it is written, stays as it is. An empty text stays empty.
std::string AbsolutePath(std::string_view path);

}  // namespace tavrin
