// The system's hashes through BCrypt: no library to ship.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
// windows.h first: bcrypt.h needs its types.
#include <bcrypt.h>

#include <string>

#include "ops/checksums/bcrypt_hash_windows.h"
#include "ops/checksums/system_hash.h"

namespace tavrin {
namespace {

// Maps a kind to BCrypt's algorithm name. A kind without a case, Crc32 included, gets SHA-256.
const wchar_t* AlgorithmOf(DigestKind kind) {
    switch (kind) {
        case DigestKind::Md5:
            return BCRYPT_MD5_ALGORITHM;
        case DigestKind::Sha1:
            return BCRYPT_SHA1_ALGORITHM;
        case DigestKind::Sha256:
            return BCRYPT_SHA256_ALGORITHM;
        case DigestKind::Sha512:
            return BCRYPT_SHA512_ALGORITHM;
        case DigestKind::Crc32:
            break;
    }
    return BCRYPT_SHA256_ALGORITHM;
}

}  // namespace

// Members initialize in declaration order, so size is set before hash. size is the digest's byte
// count, half its hex digits: for example, 128 digits give 64 bytes.
struct SystemHash::State {
    State(DigestKind kind)
        : size(HexDigitsOf(kind) / 2), hash(AlgorithmOf(kind), std::string(DigestNameOf(kind))) {}
    std::size_t size;
    BcryptHash hash;
};

SystemHash::SystemHash(DigestKind kind) : state_(std::make_unique<State>(kind)) {}

SystemHash::~SystemHash() = default;

void SystemHash::Update(const void* data, std::size_t size) {
    state_->hash.Update(data, size);
}

std::vector<unsigned char> SystemHash::Finish() {
    // The vector is sized for the kind up front and handed to BcryptHash::Finish with that size,
    // then returned at that length.
    std::vector<unsigned char> digest(state_->size);
    state_->hash.Finish(digest.data(), digest.size());
    return digest;
}

}  // namespace tavrin
