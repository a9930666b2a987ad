/*
 * Appends a full stop to non-empty text whose last byte sorts after '.'.
 */
#include "ops/base/operation_error.h"

namespace tavrin {

std::string WithFullStop(std::string_view text) {
    std::string result(text);
    if (!result.empty() && static_cast<unsigned char>(result.back()) > '.') result += '.';
    return result;
}

}  // namespace tavrin
