/*
 * Builds the field's exponent and logarithm tables once, on first use, and answers multiplication,
 * division and powers by adding or multiplying logarithms. It also lists the exponents of the
 * input block constants in order.
 */
#include "ops/recovery/galois16.h"

#include <array>
#include <vector>

namespace tavrin::galois16 {
namespace {

struct Tables {
    // exp holds two periods so that a sum of two logarithms needs no modulo.
    std::vector<Element> exp = std::vector<Element>(2 * kOrder);
    std::vector<std::uint32_t> log = std::vector<std::uint32_t>(kOrder + 1);
    std::vector<std::uint32_t> inputLogs;

    Tables() {
        std::uint32_t value = 1;
        // Each step multiplies by 2 and reduces by the polynomial when bit 16 comes up: at n = 16,
        // 0x10000 ^ 0x1100B gives 0x100B.
        for (std::uint32_t n = 0; n < kOrder; ++n) {
            exp[n] = static_cast<Element>(value);
            exp[n + kOrder] = static_cast<Element>(value);
            log[value] = n;
            value <<= 1;
            if (value & 0x10000) value ^= kPolynomial;
        }
        inputLogs.reserve(kMaxInputBlocks);
        // kOrder is 3 * 5 * 17 * 257, so these tests keep exponents coprime to it: 1, 2, 4, 7, 8,
        // 11, 13, 14, 16 come first.
        for (std::uint32_t n = 1; inputLogs.size() < kMaxInputBlocks; ++n) {
            if (n % 3 != 0 && n % 5 != 0 && n % 17 != 0 && n % 257 != 0) inputLogs.push_back(n);
        }
    }
};

const Tables& TheTables() {
    // A function-local static is built once, and the language makes its first construction
    // thread-safe.
    static const Tables tables;
    return tables;
}

}  // namespace

Element Multiply(Element a, Element b) {
    if (a == 0 || b == 0) return 0;
    const Tables& t = TheTables();
    return t.exp[t.log[a] + t.log[b]];
}

Element Divide(Element a, Element b) {
    if (a == 0) return 0;
    const Tables& t = TheTables();
    // Adding kOrder keeps the difference positive: it runs from 1 to 2 * kOrder - 1, inside exp.
    return t.exp[t.log[a] + kOrder - t.log[b]];
}

Element Inverse(Element a) {
    return Divide(1, a);
}

Element Power(Element base, std::uint32_t exponent) {
    if (exponent == 0) return 1;
    if (base == 0) return 0;
    const Tables& t = TheTables();
    // The product is taken in 64 bits: a logarithm below 65535 times a 32-bit exponent can exceed
    // 32 bits.
    return t.exp[(std::uint64_t{t.log[base]} * exponent) % kOrder];
}

Element PowerOfTwo(std::uint64_t exponent) {
    return TheTables().exp[exponent % kOrder];
}

std::uint32_t LogOf(Element a) {
    return TheTables().log[a];
}

std::uint32_t InputConstantLog(std::uint32_t index) {
    // at() throws std::out_of_range for an index of kMaxInputBlocks or more.
    return TheTables().inputLogs.at(index);
}

Element RecoveryFactor(std::uint32_t inputIndex, std::uint32_t exponent) {
    // 2 to the constant's logarithm times the exponent is the constant raised to that exponent;
    // the 64-bit product is reduced by PowerOfTwo.
    return PowerOfTwo(std::uint64_t{InputConstantLog(inputIndex)} * exponent);
}

}  // namespace tavrin::galois16
