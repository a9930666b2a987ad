// SHA-256 through OpenSSL's libcrypto.
#include <openssl/evp.h>

#include "ops/checksums/sha256.h"
#include "ops/files/file_errors.h"

namespace tavrin {

// Holds the libcrypto digest context, created in the constructor and freed in the destructor.
struct Sha256::State {
    EVP_MD_CTX* context = nullptr;
};

Sha256::Sha256() : state_(std::make_unique<State>()) {
    state_->context = EVP_MD_CTX_new();
    // A failed init frees the context here, because a throw from the constructor skips the
    // destructor.
    if (state_->context == nullptr ||
        EVP_DigestInit_ex(state_->context, EVP_sha256(), nullptr) != 1) {
        EVP_MD_CTX_free(state_->context);
        throw OperationError("SHA-256 is not available");
    }
}

Sha256::~Sha256() {
    EVP_MD_CTX_free(state_->context);
}

void Sha256::Update(const char* data, std::size_t size) {
    if (EVP_DigestUpdate(state_->context, data, size) != 1) {
        throw OperationError("SHA-256 failed");
    }
}

std::string Sha256::HexDigest() {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    // Any length but 32 bytes counts as a failure, so only a full 32-byte digest ever reaches
    // HexOfDigest.
    if (EVP_DigestFinal_ex(state_->context, digest, &length) != 1 || length != 32) {
        throw OperationError("SHA-256 failed");
    }
    return HexOfDigest(digest);
}

}  // namespace tavrin
