// MD5 through the system's own BCrypt: no library to ship.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
// windows.h first: bcrypt.h needs its types.
#include <bcrypt.h>

#include "ops/checksums/bcrypt_hash_windows.h"
#include "ops/checksums/md5.h"

namespace tavrin {

struct Md5::State {
    BcryptHash hash{BCRYPT_MD5_ALGORITHM, "MD5"};
};

Md5::Md5() : state_(std::make_unique<State>()) {}

Md5::~Md5() = default;

Md5::Md5(Md5&&) noexcept = default;
Md5& Md5::operator=(Md5&&) noexcept = default;

void Md5::Update(const void* data, std::size_t size) {
    state_->hash.Update(data, size);
}

Md5Digest Md5::Finish() {
    Md5Digest digest;
    state_->hash.Finish(digest.data(), digest.size());
    return digest;
}

}  // namespace tavrin
