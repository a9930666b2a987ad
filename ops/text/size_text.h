// File sizes as the window shows them: "1.5 KB", "700 MB", "512 bytes".
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tavrin {

// The decimal separator of the user's locale (the C library's numeric locale).
std::string UserDecimalSeparator();

// The size in the largest unit it exceeds (strictly), with at most two
// decimals, trailing zeros dropped and no thousands separator.
std::string FormatSizeText(std::int64_t size, std::string_view decimalSeparator);
std::string FormatSizeText(std::int64_t size);

}  // namespace tavrin
