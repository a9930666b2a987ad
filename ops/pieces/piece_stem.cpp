/*
 * Makes a stem from the base name, an attempt number counting up from 0 and three random letters,
 * and returns the first one that no entry name in the output folder contains.
 */
#include "ops/pieces/piece_stem.h"

#include <chrono>
#include <cstdint>
#include <random>

#include "ops/files/file_search.h"

namespace tavrin {
namespace {

// One generator for the whole program, re-seeded before every attempt.
std::minstd_rand& Generator() {
    static std::minstd_rand generator;
    return generator;
}

void SeedFromClock() {
    const auto ticks = std::chrono::steady_clock::now().time_since_epoch().count();
    Generator().seed(static_cast<std::uint32_t>(ticks));
}

char RandomLetter() {
    std::uniform_int_distribution<int> letters('A', 'O');
    return static_cast<char>(letters(Generator()));
}

}  // namespace

std::string UniquePieceStem(std::string_view baseName, std::string_view outputDir) {
    std::string candidate;
    for (std::uint64_t number = 0;; ++number) {
        // Each attempt reseeds from the steady clock's tick count cut to 32 bits; the rising
        // number keeps the candidates distinct even when the letters repeat.
        SeedFromClock();
        candidate = std::string(baseName) + "-" + std::to_string(number) + "-";
        for (int i = 0; i < 3; ++i) candidate += RandomLetter();
        if (!AnyEntryNameContains(outputDir, candidate)) return candidate;
    }
}

}  // namespace tavrin
