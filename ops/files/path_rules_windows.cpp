// Windows' path grammar: "\\" and "/", drive prefixes.
#include <array>
#include <cctype>
#include <string>

#include "ops/files/path_rules.h"

namespace tavrin {

const PathStyle kNativePathStyle = PathStyle::Windows;

// Windows reads some names as something else: device names (with any
// extension, any letter case), names ending in a dot or a space (trimmed to
// another file's name), and characters its file systems refuse.
bool IsReservedName(std::string_view name) {
    if (name.back() == '.' || name.back() == ' ') return true;
    if (name.find_first_of("<>\"|?*") != std::string_view::npos) return true;
    std::string base(name.substr(0, name.find('.')));
    while (!base.empty() && base.back() == ' ') base.pop_back();
    for (char& c : base) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    static constexpr std::array<std::string_view, 4> kDevices = {"CON", "PRN", "AUX", "NUL"};
    for (const std::string_view device : kDevices) {
        if (base == device) return true;
    }
    if (base.size() == 4 && (base.starts_with("COM") || base.starts_with("LPT")) &&
        base[3] >= '0' && base[3] <= '9') {
        return true;
    }
    return base == "CONIN$" || base == "CONOUT$";
}

}  // namespace tavrin
