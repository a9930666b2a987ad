// The check of a split's pieces against their manifest, writing nothing:
// what `tavrin check` prints, and what the window may show.
#pragma once

#include <string>
#include <vector>

#include "ops/checksums/manifest.h"

namespace tavrin {

enum class PieceState { Intact, Damaged, Missing };

struct PieceCheck {
    std::string path;  // beside the manifest
    PieceState state;
};

// Every piece the manifest lists, in its order, hashed where it lies.
// Throws FileOpenError and StreamReadError for a piece that is there but
// cannot be read.
std::vector<PieceCheck> CheckPieces(const Manifest& manifest);

}  // namespace tavrin
