// The system's hashes through OpenSSL's libcrypto.
#include <openssl/evp.h>

#include "ops/base/operation_error.h"
#include "ops/checksums/system_hash.h"

namespace tavrin {
namespace {

// Maps a kind to libcrypto's digest. Crc32, and any value outside the cases, gives nullptr, which
// the constructor turns into OperationError.
const EVP_MD* AlgorithmOf(DigestKind kind) {
    switch (kind) {
        case DigestKind::Md5:
            return EVP_md5();
        case DigestKind::Sha1:
            return EVP_sha1();
        case DigestKind::Sha256:
            return EVP_sha256();
        case DigestKind::Sha512:
            return EVP_sha512();
        case DigestKind::Crc32:
            break;
    }
    return nullptr;
}

}  // namespace

// kind is kept for the error texts and for the length check in Finish.
struct SystemHash::State {
    EVP_MD_CTX* context = nullptr;
    DigestKind kind;
};

SystemHash::SystemHash(DigestKind kind) : state_(std::make_unique<State>()) {
    state_->kind = kind;
    const EVP_MD* algorithm = AlgorithmOf(kind);
    state_->context = EVP_MD_CTX_new();
    // An unknown kind, a missing context or a failed init all throw. The context is freed first,
    // because the throw skips the destructor.
    if (algorithm == nullptr || state_->context == nullptr ||
        EVP_DigestInit_ex(state_->context, algorithm, nullptr) != 1) {
        EVP_MD_CTX_free(state_->context);
        state_->context = nullptr;
        throw OperationError(std::string(DigestNameOf(kind)) + " is not available");
    }
}

SystemHash::~SystemHash() {
    EVP_MD_CTX_free(state_->context);
}

void SystemHash::Update(const void* data, std::size_t size) {
    if (EVP_DigestUpdate(state_->context, data, size) != 1) {
        throw OperationError(std::string(DigestNameOf(state_->kind)) + " failed");
    }
}

std::vector<unsigned char> SystemHash::Finish() {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    // The length must match the kind: a 32-byte SHA-256 digest against its 64 hex digits. A
    // mismatch throws rather than returning a digest of the wrong size.
    if (EVP_DigestFinal_ex(state_->context, digest, &length) != 1 ||
        length * 2 != HexDigitsOf(state_->kind)) {
        throw OperationError(std::string(DigestNameOf(state_->kind)) + " failed");
    }
    return std::vector<unsigned char>(digest, digest + length);
}

}  // namespace tavrin
