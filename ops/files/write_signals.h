// Writes that fail end an operation with an error the user sees, never the
// program itself.
#pragma once

namespace tavrin {

// Makes a file-size limit or a closed pipe fail the write that meets it,
// instead of ending the process by a signal.
void IgnoreSignalsThatEndWrites();

}  // namespace tavrin
