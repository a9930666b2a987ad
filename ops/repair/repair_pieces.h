// Rebuilding a split's missing and damaged pieces where they lie, from the
// recovery data beside them: what "tavrin repair" runs.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "ops/base/notice.h"
#include "ops/base/progress.h"

namespace tavrin {

// path names the split (ops/sets): its manifest, one of its pieces with the
// manifest beside it, or one of its recovery files (which, with no
// manifest, are the contract). A notice ends the request (returns false)
// when path names no split, the set is refused as a join refuses it (a
// piece beside the contract that it does not list, recovery data that
// describes anything but its pieces), no recovery data lies beside it, a
// lost piece's name is held by something that is no regular file, or the
// name a damaged piece would be kept under ("<name>.damaged") is taken.
// Which pieces are lost is the contract's word: the manifest's checksums,
// or with none the recovery data's. Each lost piece is rebuilt in a new
// file that takes the piece's name once it is complete and matches the
// contract, a damaged piece first renamed to "<name>.damaged", nothing
// replaced, and nothing but the set's pieces ever written. The set is then
// verified against its manifest, and "Done." says, one remark a piece, what
// was rebuilt (returns true). Recovery data too little for the loss is an
// OperationError naming the first lost piece and how many recovery blocks
// are lacking, with nothing written; file errors, unreadable manifests or
// recovery files, a rebuilt piece that is not the one expected, and a stop
// leave as exceptions.
bool RequestRepair(std::string_view path, ProgressSink& progress, Notifier& notifier);

// The same for the set the first path names, the files after it that are
// none of its own (a piece renamed, a copy) read for lost blocks too, as the
// join reads them; they are never written, moved or removed.
bool RequestRepair(const std::vector<std::string>& paths, ProgressSink& progress,
                   Notifier& notifier);

}  // namespace tavrin
