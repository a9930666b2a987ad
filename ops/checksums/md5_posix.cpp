// MD5 through OpenSSL's libcrypto.
#include <openssl/evp.h>

#include "ops/checksums/md5.h"
#include "ops/files/file_errors.h"

namespace tavrin {

// Holds the OpenSSL context, so the header names no OpenSSL type.
struct Md5::State {
    EVP_MD_CTX* context = nullptr;
};

Md5::Md5() : state_(std::make_unique<State>()) {
    state_->context = EVP_MD_CTX_new();
    // A throwing constructor runs no destructor, so the context is freed here; EVP_MD_CTX_free
    // accepts null.
    if (state_->context == nullptr || EVP_DigestInit_ex(state_->context, EVP_md5(), nullptr) != 1) {
        EVP_MD_CTX_free(state_->context);
        throw OperationError("MD5 is not available");
    }
}

Md5::~Md5() {
    // A moved-from Md5 has a null state_.
    if (state_ != nullptr) EVP_MD_CTX_free(state_->context);
}

Md5::Md5(Md5&&) noexcept = default;
Md5& Md5::operator=(Md5&&) noexcept = default;

void Md5::Update(const void* data, std::size_t size) {
    if (EVP_DigestUpdate(state_->context, data, size) != 1) throw OperationError("MD5 failed");
}

Md5Digest Md5::Finish() {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    // The context is re-initialized after each digest, so the next Update starts a new hash.
    if (EVP_DigestFinal_ex(state_->context, digest, &length) != 1 || length != 16 ||
        EVP_DigestInit_ex(state_->context, EVP_md5(), nullptr) != 1) {
        throw OperationError("MD5 failed");
    }
    Md5Digest result;
    for (std::size_t i = 0; i < result.size(); ++i) result[i] = digest[i];
    return result;
}

}  // namespace tavrin
