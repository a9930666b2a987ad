// MD5 through the system's own BCrypt: no library to ship.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
// windows.h first: bcrypt.h needs its types.
#include <bcrypt.h>

#include <climits>

#include "ops/checksums/md5.h"
#include "ops/files/file_errors.h"

namespace tavrin {
namespace {

bool Succeeded(NTSTATUS status) {
    return status >= 0;
}

}  // namespace

struct Md5::State {
    BCRYPT_ALG_HANDLE algorithm = nullptr;
    BCRYPT_HASH_HANDLE hash = nullptr;

    // A hash object is used up by finishing it: each digest gets a new one.
    void StartHash() {
        if (!Succeeded(::BCryptCreateHash(algorithm, &hash, nullptr, 0, nullptr, 0, 0))) {
            hash = nullptr;
            throw OperationError("MD5 is not available");
        }
    }
};

Md5::Md5() : state_(std::make_unique<State>()) {
    if (!Succeeded(
            ::BCryptOpenAlgorithmProvider(&state_->algorithm, BCRYPT_MD5_ALGORITHM, nullptr, 0))) {
        state_->algorithm = nullptr;
        throw OperationError("MD5 is not available");
    }
    try {
        state_->StartHash();
    } catch (...) {
        ::BCryptCloseAlgorithmProvider(state_->algorithm, 0);
        throw;
    }
}

Md5::~Md5() {
    if (state_ == nullptr) return;
    if (state_->hash != nullptr) ::BCryptDestroyHash(state_->hash);
    if (state_->algorithm != nullptr) ::BCryptCloseAlgorithmProvider(state_->algorithm, 0);
}

Md5::Md5(Md5&&) noexcept = default;
Md5& Md5::operator=(Md5&&) noexcept = default;

void Md5::Update(const void* data, std::size_t size) {
    auto* bytes = static_cast<PUCHAR>(const_cast<void*>(data));
    while (size > 0) {
        const ULONG part = size > ULONG_MAX ? ULONG_MAX : static_cast<ULONG>(size);
        if (!Succeeded(::BCryptHashData(state_->hash, bytes, part, 0))) {
            throw OperationError("MD5 failed");
        }
        bytes += part;
        size -= part;
    }
}

Md5Digest Md5::Finish() {
    Md5Digest digest;
    const NTSTATUS status =
        ::BCryptFinishHash(state_->hash, digest.data(), static_cast<ULONG>(digest.size()), 0);
    ::BCryptDestroyHash(state_->hash);
    state_->hash = nullptr;
    if (!Succeeded(status)) throw OperationError("MD5 failed");
    state_->StartHash();
    return digest;
}

}  // namespace tavrin
