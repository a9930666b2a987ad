// POSIX systems' path grammar: "/" only.
#include "ops/files/path_rules.h"

namespace tavrin {

const PathStyle kNativePathStyle = PathStyle::Posix;

}  // namespace tavrin
