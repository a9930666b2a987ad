// The cryptographic hashes of the system, behind one face for Digest:
// OpenSSL's libcrypto on Linux (system_hash_posix.cpp), BCrypt on Windows
// (system_hash_windows.cpp).
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "ops/checksums/digest.h"

namespace tavrin {

class SystemHash {
  public:
    // kind: any but CRC-32. Throws OperationError when the system cannot hash so.
    explicit SystemHash(DigestKind kind);
    ~SystemHash();
    SystemHash(const SystemHash&) = delete;
    SystemHash& operator=(const SystemHash&) = delete;

    void Update(const void* data, std::size_t size);
    // The digest's bytes. Ends the hash.
    std::vector<unsigned char> Finish();

  private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace tavrin
