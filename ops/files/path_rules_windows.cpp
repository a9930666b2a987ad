// Windows' path grammar: "\\" and "/", drive prefixes.
#include "ops/files/path_rules.h"

namespace tavrin {

const PathStyle kNativePathStyle = PathStyle::Windows;

}  // namespace tavrin
