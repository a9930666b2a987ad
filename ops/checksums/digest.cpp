/*
 * Computes a digest of one kind over data given in pieces and renders it as lowercase hex. CRC-32
 * runs through Crc32Update on the crc_ register, and every other kind runs through the SystemHash
 * made in the constructor.
 */
#include "ops/checksums/digest.h"

#include <vector>

#include "ops/checksums/crc32.h"
#include "ops/checksums/system_hash.h"

namespace tavrin {
namespace {

// Two digits per byte, high nibble first: 0xA5 becomes "a5".
std::string HexOf(const unsigned char* bytes, std::size_t size) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string hex(2 * size, '0');
    for (std::size_t i = 0; i < size; ++i) {
        hex[2 * i] = kDigits[bytes[i] >> 4];
        hex[2 * i + 1] = kDigits[bytes[i] & 15];
    }
    return hex;
}

}  // namespace

std::size_t HexDigitsOf(DigestKind kind) {
    switch (kind) {
        case DigestKind::Crc32:
            return 8;
        case DigestKind::Md5:
            return 32;
        case DigestKind::Sha1:
            return 40;
        case DigestKind::Sha256:
            return 64;
        case DigestKind::Sha512:
            return 128;
    }
    // Reached only for a value outside the enumerators.
    return 0;
}

std::string_view DigestNameOf(DigestKind kind) {
    switch (kind) {
        case DigestKind::Crc32:
            return "CRC-32";
        case DigestKind::Md5:
            return "MD5";
        case DigestKind::Sha1:
            return "SHA-1";
        case DigestKind::Sha256:
            return "SHA-256";
        case DigestKind::Sha512:
            return "SHA-512";
    }
    return {};
}

Digest::Digest(DigestKind kind) : kind_(kind) {
    // Only the cryptographic kinds hold a SystemHash; whether it exists is what Update and
    // HexDigest test to choose CRC-32.
    if (kind != DigestKind::Crc32) system_ = std::make_unique<SystemHash>(kind);
}

Digest::~Digest() = default;

void Digest::Update(const char* data, std::size_t size) {
    if (system_) {
        system_->Update(data, size);
    } else {
        crc_ = Crc32Update(crc_, data, size);
    }
}

std::string Digest::HexDigest() {
    if (system_) {
        const std::vector<unsigned char> digest = system_->Finish();
        return HexOf(digest.data(), digest.size());
    }
    // Big-endian, as the lists write it.
    const unsigned char bytes[4] = {
        static_cast<unsigned char>(crc_ >> 24), static_cast<unsigned char>(crc_ >> 16),
        static_cast<unsigned char>(crc_ >> 8), static_cast<unsigned char>(crc_)};
    // A register of 0x1A2B3C4D gives "1a2b3c4d", most significant byte first.
    return HexOf(bytes, sizeof bytes);
}

}  // namespace tavrin
