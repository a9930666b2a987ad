// The CRC-32 of zip and Ethernet (reflected polynomial 0xEDB88320, all
// bits set at the start and inverted at the end), which recovery files keep
// beside each slice's MD5. Portable: sixteen bytes a step through tables.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tavrin {

// The CRC of data following what crc was computed over; start with 0.
// Folds with carry-less multiplication where the CPU has it.
std::uint32_t Crc32Update(std::uint32_t crc, const void* data, std::size_t size);
// The same through the tables only, on any CPU.
std::uint32_t Crc32UpdateByTables(std::uint32_t crc, const void* data, std::size_t size);

inline std::uint32_t Crc32Of(const void* data, std::size_t size) {
    return Crc32Update(0, data, size);
}

// The CRC after crc's data is followed by count zero bytes, without reading
// them: what a slice's CRC is when the file ends inside it.
std::uint32_t Crc32ExtendByZeros(std::uint32_t crc, std::uint64_t count);

}  // namespace tavrin
