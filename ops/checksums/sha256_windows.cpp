// SHA-256 through the system's own BCrypt: no library to ship.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
// windows.h first: bcrypt.h needs its types.
#include <bcrypt.h>

#include <climits>

#include "ops/checksums/sha256.h"
#include "ops/files/file_errors.h"

namespace tavrin {
namespace {

bool Succeeded(NTSTATUS status) {
    return status >= 0;
}

}  // namespace

struct Sha256::State {
    BCRYPT_ALG_HANDLE algorithm = nullptr;
    BCRYPT_HASH_HANDLE hash = nullptr;
};

Sha256::Sha256() : state_(std::make_unique<State>()) {
    if (!Succeeded(::BCryptOpenAlgorithmProvider(&state_->algorithm, BCRYPT_SHA256_ALGORITHM,
                                                 nullptr, 0))) {
        state_->algorithm = nullptr;
        throw OperationError("SHA-256 is not available");
    }
    // The system keeps the hash object's memory itself (Windows 7 and later).
    if (!Succeeded(
            ::BCryptCreateHash(state_->algorithm, &state_->hash, nullptr, 0, nullptr, 0, 0))) {
        state_->hash = nullptr;
        ::BCryptCloseAlgorithmProvider(state_->algorithm, 0);
        throw OperationError("SHA-256 is not available");
    }
}

Sha256::~Sha256() {
    if (state_->hash != nullptr) ::BCryptDestroyHash(state_->hash);
    if (state_->algorithm != nullptr) ::BCryptCloseAlgorithmProvider(state_->algorithm, 0);
}

void Sha256::Update(const char* data, std::size_t size) {
    while (size > 0) {
        const ULONG part = size > ULONG_MAX ? ULONG_MAX : static_cast<ULONG>(size);
        auto* bytes = reinterpret_cast<PUCHAR>(const_cast<char*>(data));
        if (!Succeeded(::BCryptHashData(state_->hash, bytes, part, 0))) {
            throw OperationError("SHA-256 failed");
        }
        data += part;
        size -= part;
    }
}

std::string Sha256::HexDigest() {
    unsigned char digest[32];
    if (!Succeeded(::BCryptFinishHash(state_->hash, digest, sizeof digest, 0))) {
        throw OperationError("SHA-256 failed");
    }
    return HexOfDigest(digest);
}

}  // namespace tavrin
