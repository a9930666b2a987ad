// What every system's MD5 shares.
#include "ops/checksums/md5.h"

namespace tavrin {

Md5Digest Md5Of(const void* data, std::size_t size) {
    Md5 md5;
    md5.Update(data, size);
    return md5.Finish();
}

}  // namespace tavrin
