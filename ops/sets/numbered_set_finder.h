// The numbered set of another tool's that some paths name, by the rules
// of set_finder.h: its pieces (numbered_keys.h says which names are) in
// the order of their numbers, and the checksum list that vouches for them
// (list_contract.h). A checksum list among the paths is read, never
// joined: it is the set's contract, or the paths are refused.
#pragma once

#include "ops/sets/chosen_pieces.h"
#include "ops/sets/numbered_recovery.h"

namespace tavrin {

// The set the paths name, none when they are no numbered set's files (and
// no checksum list is among them); refused when a list among them vouches
// for none of the others. Throws ManifestError for a checksum list that
// cannot be read (one given, or one beside the set that may be its
// contract), FileOpenError and StreamReadError. With recovery (recovery
// files among the paths describing a numbered set), those files stand for
// that set, and are its recovery data.
SetFinding FindNumberedSet(const Named& named, const NumberedRecovery* recovery = nullptr);

// "\"<path>\" is a SHA-256 list, not a piece: the other files given are no
// set of pieces it vouches for; leave it out of the files to join."
std::string ListNotDataText(const std::string& path, ChecksumListKind kind);

// "\"<path>\" is a checksum file of a form this program cannot read, not
// a piece: leave it out of the files to join."
std::string OtherFormText(const std::string& path);

}  // namespace tavrin
