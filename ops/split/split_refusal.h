// Why a split request was refused before anything was written. The window
// shows the request's notice as it stands; the command line says the same
// in its own words, chosen by the kind.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>

namespace tavrin {

enum class SplitRefusal {
    InputMissing,  // nothing has the input's name
    InputIsAFolder,
    InputNotAFile,        // a FIFO, a device or a socket
    OutputFolderMissing,  // nothing has the output folder's name
    OutputNotAFolder,     // a file, or another kind of entry, has it
    SizeMissing,
    SizeNotDigits,
    SizeZero,    // a piece size, or a number of pieces, of 0
    InputEmpty,  // nothing to cut into pieces of a size
    SizeAboveInput,
    PiecesAboveInput,    // more pieces than the input has bytes
    RecoveryDoesNotFit,  // no layout of recovery data over these pieces
    NameTaken,           // a file has a name a numbered split would write
    // as many lost pieces asked for as there are pieces, or more
    RecoveryAbovePieces,
};

struct SplitRefused {
    SplitRefused(SplitRefusal refusal, std::string text, std::string taken = {})
        : kind(refusal), notice(std::move(text)), path(std::move(taken)) {}

    SplitRefusal kind;
    std::string notice;  // the window's
    std::string path;    // of NameTaken: the file in the way
    // With RecoveryAbovePieces: the pieces with data the split gives.
    std::int64_t pieces = 0;
};

// Hears a request's refusal instead of its notifier.
using RefusalHandler = std::function<void(const SplitRefused&)>;

}  // namespace tavrin
