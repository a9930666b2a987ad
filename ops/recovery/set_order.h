// The order of a set's files: their identities compared as 16-byte
// little-endian numbers. It is also the order of their blocks. Internal.
#pragma once

#include "ops/checksums/md5.h"

namespace tavrin {

inline bool SetOrderLess(const Md5Digest& a, const Md5Digest& b) {
    for (int i = 15; i >= 0; --i) {
        if (a[i] != b[i]) return a[i] < b[i];
    }
    return false;
}

}  // namespace tavrin
