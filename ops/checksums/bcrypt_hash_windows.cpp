/*
 * Wraps the system's BCrypt as a reusable hash. The constructor opens an algorithm provider and
 * creates the first hash object. Update feeds bytes to it, and Finish writes the digest, destroys
 * that object and creates a fresh one. The provider lives as long as the instance.
 */
#include "ops/checksums/bcrypt_hash_windows.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>
// windows.h first: bcrypt.h needs its types.
#include <bcrypt.h>

#include <climits>
#include <utility>

#include "ops/base/operation_error.h"

namespace tavrin {
namespace {

bool Succeeded(NTSTATUS status) {
    // Same test as NT_SUCCESS: error codes are negative.
    return status >= 0;
}

}  // namespace

BcryptHash::BcryptHash(const wchar_t* algorithm, std::string name) : name_(std::move(name)) {
    BCRYPT_ALG_HANDLE handle = nullptr;
    if (!Succeeded(::BCryptOpenAlgorithmProvider(&handle, algorithm, nullptr, 0))) {
        throw OperationError(name_ + " is not available");
    }
    algorithm_ = handle;
    // The destructor does not run when the constructor throws, so the provider is closed here.
    try {
        Start();
    } catch (...) {
        ::BCryptCloseAlgorithmProvider(handle, 0);
        throw;
    }
}

BcryptHash::~BcryptHash() {
    if (hash_ != nullptr) ::BCryptDestroyHash(hash_);
    ::BCryptCloseAlgorithmProvider(algorithm_, 0);
}

void BcryptHash::Start() {
    // The system keeps the hash object's memory itself (Windows 7 and later).
    BCRYPT_HASH_HANDLE hash = nullptr;
    if (!Succeeded(::BCryptCreateHash(algorithm_, &hash, nullptr, 0, nullptr, 0, 0))) {
        throw OperationError(name_ + " is not available");
    }
    hash_ = hash;
}

void BcryptHash::Update(const void* data, std::size_t size) {
    auto* bytes = static_cast<PUCHAR>(const_cast<void*>(data));
    while (size > 0) {
        // BCryptHashData takes a ULONG length, so larger sizes go in chunks of ULONG_MAX bytes.
        const ULONG part = size > ULONG_MAX ? ULONG_MAX : static_cast<ULONG>(size);
        if (!Succeeded(::BCryptHashData(hash_, bytes, part, 0))) {
            throw OperationError(name_ + " failed");
        }
        bytes += part;
        size -= part;
    }
}

void BcryptHash::Finish(unsigned char* digest, std::size_t size) {
    // A hash object is used up by finishing it: each digest gets a new one.
    const NTSTATUS status = ::BCryptFinishHash(hash_, digest, static_cast<ULONG>(size), 0);
    ::BCryptDestroyHash(hash_);
    // Cleared so that if the status check or Start throws, the destructor does not destroy this
    // handle again.
    hash_ = nullptr;
    if (!Succeeded(status)) throw OperationError(name_ + " failed");
    Start();
}

}  // namespace tavrin
