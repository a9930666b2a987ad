#include "ops/text/named_sizes.h"

#include <algorithm>

namespace tavrin {
namespace {

constexpr std::int64_t kMiB = std::int64_t{1} << 20;

constexpr NamedSize kNamedSizes[] = {
    // A file on FAT32 holds at most 4 GiB less one byte: 4G would be one too many.
    {"fat32", (std::int64_t{4} << 30) - 1, "the largest file on a FAT32 drive (4 GiB less 1 byte)"},
    {"cd", 700 * kMiB, "a 700 MB CD"},
    {"dvd", 4'700'000'000, "a single-layer DVD (4.7 GB)"},
    {"dvd-dl", 8'500'000'000, "a dual-layer DVD (8.5 GB)"},
    {"bd", 25'025'314'816, "a single-layer Blu-ray disc (25 GB)"},
    // Base64 turns 3 bytes into 4 and breaks its lines: 15 MB become 20.5 MB,
    // under a limit of 20 MiB.
    {"mail", 15'000'000, "a mail attachment, under a 20 MB limit once encoded"},
};

char Lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

}  // namespace

std::span<const NamedSize> NamedSizes() {
    return kNamedSizes;
}

const NamedSize* FindNamedSize(std::string_view name) {
    for (const NamedSize& size : kNamedSizes) {
        if (std::equal(name.begin(), name.end(), size.name.begin(), size.name.end(),
                       [](char a, char b) { return Lower(a) == b; })) {
            return &size;
        }
    }
    return nullptr;
}

}  // namespace tavrin
