// Reading whole numbers from what the user typed.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "ops/base/operation_error.h"

namespace tavrin {

// "'<text>' is not a valid integer value"
class ConversionError : public OperationError {
  public:
    explicit ConversionError(std::string_view text);
};

// True when every character is a digit "0" to "9"; true for an empty text.
bool IsAllDigits(std::string_view text);

// The text without leading and trailing blanks and control characters.
std::string TrimBlanks(std::string_view text);

// Leading blanks, an optional sign and decimal digits that fit a signed
// 32-bit number; nothing else may follow.
std::optional<std::int32_t> ParseInt32(std::string_view text);

// The same for a signed 64-bit number: sizes and counts of bytes.
std::optional<std::int64_t> ParseInt64(std::string_view text);

// ParseInt64 or a ConversionError naming the text.
std::int64_t StrToInt64(std::string_view text);

}  // namespace tavrin
