// POSIX systems' path grammar: "/" only.
#include "ops/files/path_rules.h"

namespace tavrin {

const PathStyle kNativePathStyle = PathStyle::Posix;

// Any name without "/" and NUL is taken for what it says.
bool IsReservedName(std::string_view name) {
    (void)name;
    return false;
}

}  // namespace tavrin
