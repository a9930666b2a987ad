// Arithmetic in GF(2^16) built on the polynomial x^16 + x^12 + x^3 + x + 1
// (0x1100B), the field recovery files compute their blocks in; and the
// constants that give each input block and recovery block its place.
#pragma once

#include <cstdint>

namespace tavrin::galois16 {

using Element = std::uint16_t;

inline constexpr std::uint32_t kPolynomial = 0x1100B;
// Every non-zero element is a power of 2; the powers repeat after this many.
inline constexpr std::uint32_t kOrder = 65535;
// How many input blocks a recovery set can hold: the powers of 2 usable as
// their constants.
inline constexpr std::uint32_t kMaxInputBlocks = 32768;

inline Element Add(Element a, Element b) {
    return static_cast<Element>(a ^ b);
}
Element Multiply(Element a, Element b);
Element Divide(Element a, Element b);  // b not 0
Element Inverse(Element a);            // a not 0
Element Power(Element base, std::uint32_t exponent);
// 2 raised to the exponent (any size: taken modulo kOrder).
Element PowerOfTwo(std::uint64_t exponent);
// The logarithm to base 2 of a non-zero element: from 0 to kOrder - 1.
std::uint32_t LogOf(Element a);

// The logarithm of the constant of input block index (counted from 0 across
// the whole set): the index-th exponent n >= 1 of 2 whose power has the full
// order, that is n divisible by none of 3, 5, 17 and 257, so that every
// square system of blocks can be solved. index < kMaxInputBlocks.
std::uint32_t InputConstantLog(std::uint32_t index);
inline Element InputConstant(std::uint32_t index) {
    return PowerOfTwo(InputConstantLog(index));
}

// The factor by which input block index enters the recovery block of the
// exponent: its constant raised to that exponent.
Element RecoveryFactor(std::uint32_t inputIndex, std::uint32_t exponent);

}  // namespace tavrin::galois16
