#include "ops/recovery/packets.h"

#include <cstring>

namespace tavrin::packets {
namespace {

void AppendLittleEndian(std::string& out, std::uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

std::uint64_t ReadLittleEndian(const char* p, int bytes) {
    std::uint64_t value = 0;
    for (int i = bytes - 1; i >= 0; --i) value = value << 8 | static_cast<unsigned char>(p[i]);
    return value;
}

void AppendDigest(std::string& out, const Md5Digest& digest) {
    out.append(reinterpret_cast<const char*>(digest.data()), digest.size());
}

Md5Digest DigestAt(const char* p) {
    Md5Digest digest;
    std::memcpy(digest.data(), p, digest.size());
    return digest;
}

void PadToFour(std::string& out) {
    while (out.size() % 4 != 0) out.push_back('\0');
}

// A text field is padded with zeros at its end; a zero inside stays, for the
// name checks to refuse.
std::string TextField(std::string_view field) {
    while (!field.empty() && field.back() == '\0') field.remove_suffix(1);
    return std::string(field);
}

std::string HeaderFor(const Md5Digest& setId, const Type& type, std::uint64_t length,
                      const Md5Digest& hash) {
    std::string header(kMagic.data(), kMagic.size());
    AppendLittleEndian(header, length, 8);
    AppendDigest(header, hash);
    AppendDigest(header, setId);
    header.append(type.data(), type.size());
    return header;
}

}  // namespace

Md5Digest FileIdOf(const Md5Digest& md5First16k, std::uint64_t size, std::string_view name) {
    std::string input;
    AppendDigest(input, md5First16k);
    AppendLittleEndian(input, size, 8);
    input.append(name);
    return Md5Of(input.data(), input.size());
}

std::string MainBody(std::uint64_t sliceSize, const std::vector<Md5Digest>& sortedIds) {
    std::string body;
    AppendLittleEndian(body, sliceSize, 8);
    AppendLittleEndian(body, sortedIds.size(), 4);
    for (const Md5Digest& id : sortedIds) AppendDigest(body, id);
    return body;
}

std::string FileDescriptionBody(const FileDescription& file) {
    std::string body;
    AppendDigest(body, file.id);
    AppendDigest(body, file.md5);
    AppendDigest(body, file.md5First16k);
    AppendLittleEndian(body, file.size, 8);
    body += file.name;
    PadToFour(body);
    return body;
}

std::string SliceChecksumsBody(const Md5Digest& fileId, const std::vector<SliceChecksum>& slices) {
    std::string body;
    body.reserve(16 + 20 * slices.size());
    AppendDigest(body, fileId);
    for (const SliceChecksum& slice : slices) {
        AppendDigest(body, slice.md5);
        AppendLittleEndian(body, slice.crc, 4);
    }
    return body;
}

std::string CreatorBody(std::string_view text) {
    std::string body(text);
    PadToFour(body);
    return body;
}

std::string Packet(const Md5Digest& setId, const Type& type, std::string_view body) {
    std::string padded(body);
    PadToFour(padded);
    Md5 md5;
    md5.Update(setId.data(), setId.size());
    md5.Update(type.data(), type.size());
    md5.Update(padded.data(), padded.size());
    return HeaderFor(setId, type, kHeaderSize + padded.size(), md5.Finish()) + padded;
}

std::string RecoverySliceHead(const Md5Digest& setId, std::uint32_t exponent,
                              const std::uint8_t* data, std::size_t size) {
    std::string exponentField;
    AppendLittleEndian(exponentField, exponent, 4);
    Md5 md5;
    md5.Update(setId.data(), setId.size());
    md5.Update(kRecoverySliceType.data(), kRecoverySliceType.size());
    md5.Update(exponentField.data(), exponentField.size());
    md5.Update(data, size);
    return HeaderFor(setId, kRecoverySliceType, kHeaderSize + 4 + size, md5.Finish()) +
           exponentField;
}

std::optional<Header> ParseHeader(const char* bytes) {
    if (std::memcmp(bytes, kMagic.data(), kMagic.size()) != 0) return std::nullopt;
    Header header;
    header.length = ReadLittleEndian(bytes + 8, 8);
    if (header.length < kHeaderSize || header.length % 4 != 0) return std::nullopt;
    header.hash = DigestAt(bytes + 16);
    header.setId = DigestAt(bytes + 32);
    std::memcpy(header.type.data(), bytes + 48, header.type.size());
    return header;
}

std::optional<MainPacket> ParseMain(std::string_view body) {
    if (body.size() < 12) return std::nullopt;
    MainPacket main;
    main.sliceSize = ReadLittleEndian(body.data(), 8);
    const std::uint64_t count = ReadLittleEndian(body.data() + 8, 4);
    if (main.sliceSize == 0 || main.sliceSize % 4 != 0) return std::nullopt;
    if (count > (body.size() - 12) / 16 || (body.size() - 12) % 16 != 0) return std::nullopt;
    for (std::uint64_t i = 0; i < count; ++i) {
        main.recoveryIds.push_back(DigestAt(body.data() + 12 + 16 * i));
    }
    return main;
}

std::optional<FileDescription> ParseFileDescription(std::string_view body) {
    if (body.size() < 56) return std::nullopt;
    FileDescription file;
    file.id = DigestAt(body.data());
    file.md5 = DigestAt(body.data() + 16);
    file.md5First16k = DigestAt(body.data() + 32);
    file.size = ReadLittleEndian(body.data() + 48, 8);
    file.name = TextField(body.substr(56));
    return file;
}

std::optional<SliceChecksums> ParseSliceChecksums(std::string_view body) {
    if (body.size() < 16 || (body.size() - 16) % 20 != 0) return std::nullopt;
    SliceChecksums result;
    result.fileId = DigestAt(body.data());
    for (std::size_t at = 16; at < body.size(); at += 20) {
        result.slices.push_back(
            {DigestAt(body.data() + at),
             static_cast<std::uint32_t>(ReadLittleEndian(body.data() + at + 16, 4))});
    }
    return result;
}

std::string ParseCreator(std::string_view body) {
    return TextField(body);
}

}  // namespace tavrin::packets
