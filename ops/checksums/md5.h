// MD5, which recovery files use for every checksum and identity, from the
// system's own implementation: OpenSSL's libcrypto on Linux, BCrypt on
// Windows. One implementation per system, behind this header.
#pragma once

#include <array>
#include <cstddef>
#include <memory>

namespace tavrin {

using Md5Digest = std::array<unsigned char, 16>;

class Md5 {
  public:
    Md5();  // throws OperationError when the system cannot hash
    ~Md5();
    Md5(const Md5&) = delete;
    Md5& operator=(const Md5&) = delete;
    Md5(Md5&&) noexcept;
    Md5& operator=(Md5&&) noexcept;

    void Update(const void* data, std::size_t size);
    // The digest of everything given since the start or the last Finish;
    // the hash then starts anew.
    Md5Digest Finish();

  private:
    struct State;
    std::unique_ptr<State> state_;
};

// The digest of one buffer.
Md5Digest Md5Of(const void* data, std::size_t size);

}  // namespace tavrin
