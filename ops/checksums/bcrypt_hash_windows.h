// A hash of the system's own BCrypt, which both SHA-256 and MD5 use on
// Windows: no library to ship. Used by the Windows back ends only.
#pragma once

#include <cstddef>
#include <string>

namespace tavrin {

class BcryptHash {
  public:
    // algorithm: a BCrypt algorithm name (BCRYPT_SHA256_ALGORITHM, ...);
    // name: what the errors call it. Throws OperationError when the system
    // cannot hash so.
    BcryptHash(const wchar_t* algorithm, std::string name);
    ~BcryptHash();
    BcryptHash(const BcryptHash&) = delete;
    BcryptHash& operator=(const BcryptHash&) = delete;

    void Update(const void* data, std::size_t size);
    // Writes the digest of everything given since the start or the last
    // Finish (size bytes) and starts anew.
    void Finish(unsigned char* digest, std::size_t size);

  private:
    void Start();

    std::string name_;
    void* algorithm_ = nullptr;
    void* hash_ = nullptr;
};

}  // namespace tavrin
