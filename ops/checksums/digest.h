// A digest of one of the kinds the checksum lists of other tools hold:
// CRC-32 (".crc", ".sfv"), MD5, SHA-1, SHA-256 and SHA-512 (the sums
// lists), as lowercase hex digits the way those tools write them. The
// cryptographic hashes come from the system (libcrypto on Linux, BCrypt on
// Windows); CRC-32 is ours (crc32.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace tavrin {

enum class DigestKind { Crc32, Md5, Sha1, Sha256, Sha512 };

// How many hex digits a digest of that kind has: 8, 32, 40, 64 or 128.
std::size_t HexDigitsOf(DigestKind kind);
// "CRC-32", "MD5", "SHA-1", "SHA-256", "SHA-512".
std::string_view DigestNameOf(DigestKind kind);

class SystemHash;

class Digest {
  public:
    explicit Digest(DigestKind kind);  // throws OperationError when the system cannot hash
    ~Digest();
    Digest(const Digest&) = delete;
    Digest& operator=(const Digest&) = delete;

    void Update(const char* data, std::size_t size);
    // The digest of everything given so far, in lowercase hex digits. Ends
    // the digest: call it once.
    std::string HexDigest();

  private:
    DigestKind kind_;
    std::uint32_t crc_ = 0;
    std::unique_ptr<SystemHash> system_;  // none for CRC-32
};

}  // namespace tavrin
