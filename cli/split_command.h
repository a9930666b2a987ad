// "tavrin split": the window's split requests run from a shell, saying in
// the command line's own words what is wrong and what to do, "tavrin: "
// opening every line, where the window shows its notices.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "ops/recovery/recovery_layout.h"
#include "ops/split/split_by_lines.h"

namespace tavrin {

struct SplitCommand {
    enum class Kind { BySize, IntoPieces, ByLines };
    Kind kind = Kind::ByLines;
    std::string size;    // -b SIZE, as given
    std::string pieces;  // -n PIECES, as given
    std::int32_t lines = 0;
    std::optional<RecoveryAmount> recovery = std::nullopt;  // none when not set
    bool header = false;
    LineEndings lineEndings = LineEndings::CrLf;
    bool writeManifest = true;
    bool numbered = false;  // --numbered: NAME.001, NAME.002, ...
    bool writeCrc = false;  // --crc: NAME.crc too
    bool quiet = false;
    std::string input;  // "-": standard input
    std::string name;   // what standard input's pieces are named after
    std::string dir;    // empty when not given: the input's folder
    bool dirGiven = false;
};

// The name standard input's pieces take unless --name gives one.
inline constexpr const char* kStandardInputName = "stdin";

// Runs the split and returns the exit status: 0 done; 2 refused before
// anything was written; 1 a file error; 128 + the signal when stopped.
// Standard output gets the path of every file written as it is complete.
int RunSplitCommand(const SplitCommand& command);

}  // namespace tavrin
