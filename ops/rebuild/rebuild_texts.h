// What the user is told of a rebuild from recovery data: by the join, the
// check and the repair alike.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tavrin {

// "Piece "<name>" was rebuilt from the recovery data."
std::string PieceRebuiltRemark(std::string_view name);

// "<what happened to the piece> The recovery data cannot rebuild it: <n>
// recovery blocks are lacking." (or "it does not hold that piece" when
// lacking is none).
std::string NotRebuildableText(std::string_view problem, std::optional<std::uint32_t> lacking);

// "<n> recovery blocks are" ("1 recovery block is").
std::string RecoveryBlocksText(std::uint32_t blocks);

}  // namespace tavrin
