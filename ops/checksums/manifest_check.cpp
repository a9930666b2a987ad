#include "ops/checksums/manifest_check.h"

#include "ops/checksums/file_hasher.h"
#include "ops/files/file_streams.h"

namespace tavrin {

std::vector<PieceCheck> CheckPieces(const Manifest& manifest) {
    std::vector<PieceCheck> checks;
    for (const ManifestLine& piece : manifest.pieces) {
        std::string path = PathBeside(manifest, piece.name);
        PieceState state = PieceState::Intact;
        if (!IdentityOf(path)) {
            state = PieceState::Missing;
        } else if (Sha256OfFile(path) != piece.digest) {
            state = PieceState::Damaged;
        }
        checks.push_back({std::move(path), state});
    }
    return checks;
}

}  // namespace tavrin
