// POSIX systems take any name without "/" and NUL for what it says.
#include <string_view>

namespace tavrin {

bool IsReservedOnThisSystem(std::string_view name) {
    (void)name;
    return false;
}

}  // namespace tavrin
