// Sizes named after what people split for: a FAT32 stick, a CD, a DVD, a
// mail. One table, which the command line reads in SIZE and lists in its
// help, and the window offers beside its size field.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace tavrin {

struct NamedSize {
    std::string_view name;  // in lower case, as it is typed
    std::int64_t bytes;
    std::string_view what;  // what it is for, in a few words
};

// Every named size, in the order they are listed to the user.
std::span<const NamedSize> NamedSizes();

// The named size of that name, letter case ignored; none when there is none.
const NamedSize* FindNamedSize(std::string_view name);

}  // namespace tavrin
