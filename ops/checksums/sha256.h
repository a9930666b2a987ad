// SHA-256 from the system's own fast implementation: OpenSSL's libcrypto on
// Linux (it uses the CPU's SHA instructions), BCrypt on Windows. One
// implementation per system, behind this header.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

namespace tavrin {

class Sha256 {
  public:
    Sha256();  // throws OperationError when the system cannot hash
    ~Sha256();
    Sha256(const Sha256&) = delete;
    Sha256& operator=(const Sha256&) = delete;

    void Update(const char* data, std::size_t size);
    // The digest of everything given so far, as 64 lowercase hex digits,
    // the way sha256sum writes it. Ends the hash: call it once.
    std::string HexDigest();

  private:
    struct State;
    std::unique_ptr<State> state_;
};

// 64 lowercase hex digits for a 32-byte digest.
std::string HexOfDigest(const unsigned char* digest);

}  // namespace tavrin
