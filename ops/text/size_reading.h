// Sizes as people write them on a command line: "100K", "1.5G", "4GiB",
// "10MB", "4294967295", "fat32".
#pragma once

#include <cstdint>
#include <limits>
#include <string_view>

namespace tavrin {

// The largest file the systems we run on allow: their file sizes are signed
// 64-bit numbers.
inline constexpr std::int64_t kLargestFileSize = std::numeric_limits<std::int64_t>::max();

struct SizeReading {
    enum class Problem {
        None,
        NotASize,  // none of the forms below
        TooLarge,  // above kLargestFileSize
    };
    std::int64_t bytes = 0;
    Problem problem = Problem::None;
};

// Decimal digits with an optional decimal part ("1.5") and an optional unit,
// letter case ignored: K, M, G, T or KiB, MiB, GiB, TiB for powers of 1024;
// KB, MB, GB, TB for powers of 1000. A fraction of a byte is dropped
// ("1.5K" is 1536 bytes, "0.3K" 307). Or a named size (named_sizes.h).
// Nothing else: no sign, no blank, no unit of its own for bytes.
SizeReading ReadSize(std::string_view text);

}  // namespace tavrin
