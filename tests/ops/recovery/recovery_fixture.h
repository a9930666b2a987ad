// Pieces in a temporary folder, and their recovery files made by us.
#pragma once

#include <random>
#include <string>
#include <vector>

#include "ops/recovery/recovery_create.h"
#include "tests/support/temp_dir.h"

namespace tavrin::testing {

// The same size and seed always give the same bytes, since std::mt19937 is seeded and nothing else
// is drawn. Each char keeps the low 8 bits of one 32-bit draw. Tests rely on this to rebuild
// expected contents, such as the 100-byte prefix made with seed 90 + k.
inline std::string RandomBytes(std::size_t size, unsigned seed) {
    std::mt19937 generator(seed);
    std::string bytes(size, '\0');
    for (char& c : bytes) c = static_cast<char>(generator());
    return bytes;
}

// Pieces "1-data.bin", "2-data.bin", ... of the sizes given, random bytes.
struct Pieces {
    // Piece k + 1 gets seed + k, so pieces differ from one another. Its bytes sit at contents[k],
    // so "3-data.bin" is contents[2]. A size of 0 writes an empty file.
    Pieces(const TempDir& dir, const std::vector<std::size_t>& sizes, unsigned seed = 1) {
        for (std::size_t k = 0; k < sizes.size(); ++k) {
            const std::string name = std::to_string(k + 1) + "-data.bin";
            contents.push_back(RandomBytes(sizes[k], seed + static_cast<unsigned>(k)));
            WriteFile(dir / name, contents.back());
            list.push_back({name, static_cast<std::int64_t>(sizes[k])});
        }
    }
    // The sizes come in list order, as the int64 values ChooseRecoveryLayout takes.
    std::vector<std::int64_t> Sizes() const {
        std::vector<std::int64_t> sizes;
        for (const RecoveryPiece& piece : list) sizes.push_back(piece.size);
        return sizes;
    }
    std::vector<RecoveryPiece> list;
    std::vector<std::string> contents;
};

inline RecoveryCreateOptions Options(std::int64_t blockSize, std::uint32_t recoveryBlocks,
                                     std::int64_t maxFileSize = 0) {
    RecoveryCreateOptions options;
    options.blockSize = blockSize;
    options.recoveryBlocks = recoveryBlocks;
    options.maxFileSize = maxFileSize;
    return options;
}

// Bytes of the file overwritten with their complement, from offset on.
inline void Damage(const std::string& path, std::size_t offset, std::size_t count) {
    std::string bytes = ReadFile(path);
    for (std::size_t i = offset; i < offset + count && i < bytes.size(); ++i) {
        bytes[i] = static_cast<char>(~bytes[i]);
    }
    WriteFile(path, bytes);
}

}  // namespace tavrin::testing
