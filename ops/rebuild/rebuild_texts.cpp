/*
 * Builds the user-facing sentences about a piece rebuilt from recovery data, or one that cannot be
 * rebuilt because blocks are lacking or the data doesn't hold it.
 */
#include "ops/rebuild/rebuild_texts.h"

#include "ops/files/path_rules.h"

namespace tavrin {

std::string RecoveryBlocksText(std::uint32_t blocks) {
    // Singular only for exactly 1, so 0 reads "0 recovery blocks are".
    return std::to_string(blocks) + (blocks == 1 ? " recovery block is" : " recovery blocks are");
}

std::string PieceRebuiltRemark(std::string_view name) {
    return "Piece \"" + PrintableName(name) + "\" was rebuilt from the recovery data.";
}

std::string NotRebuildableText(std::string_view problem, std::optional<std::uint32_t> lacking) {
    // Only a space follows problem, so it must end its own sentence; lacking 3 gives "3 recovery
    // blocks are lacking."
    return std::string(problem) + " The recovery data cannot rebuild it: " +
           (lacking ? RecoveryBlocksText(*lacking) + " lacking." : "it does not hold that piece.");
}

}  // namespace tavrin
