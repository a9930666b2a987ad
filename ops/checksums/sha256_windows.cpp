// SHA-256 through the system's own BCrypt: no library to ship.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
// windows.h first: bcrypt.h needs its types.
#include <bcrypt.h>

#include "ops/checksums/bcrypt_hash_windows.h"
#include "ops/checksums/sha256.h"

namespace tavrin {

struct Sha256::State {
    BcryptHash hash{BCRYPT_SHA256_ALGORITHM, "SHA-256"};
};

Sha256::Sha256() : state_(std::make_unique<State>()) {}

Sha256::~Sha256() = default;

void Sha256::Update(const char* data, std::size_t size) {
    state_->hash.Update(data, size);
}

std::string Sha256::HexDigest() {
    unsigned char digest[32];
    state_->hash.Finish(digest, sizeof digest);
    return HexOfDigest(digest);
}

}  // namespace tavrin
