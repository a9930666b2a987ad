/*
 * Gives the reason text the tests expect after each provoked failure: on Windows, the system's
 * message for an error code, through ReasonText; on POSIX, the strerror words written out. A
 * folder opened as input and an output created over a folder both give access denied on Windows
 * and "Is a directory" on POSIX.
 */
#include "system_reasons.h"

#if defined(_WIN32)
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include "file_errors.h"
#endif

namespace tavrin::testing {

std::string ReasonFor(Failure failure) {
#if defined(_WIN32)
    // The texts differ between versions and languages; the codes do not.
    switch (failure) {
        case Failure::NotFound:
            return ReasonText(ERROR_FILE_NOT_FOUND);
        case Failure::Exists:
            return ReasonText(ERROR_FILE_EXISTS);
        case Failure::OpenFolder:
        case Failure::CreateOverFolder:
            return ReasonText(ERROR_ACCESS_DENIED);
        case Failure::WildcardName:
            return ReasonText(ERROR_INVALID_NAME);
    }
#else
    switch (failure) {
        case Failure::NotFound:
        case Failure::WildcardName:  // "*" and "?" are ordinary characters
            return "No such file or directory";
        case Failure::Exists:
            return "File exists";
        case Failure::OpenFolder:
        case Failure::CreateOverFolder:
            return "Is a directory";
    }
#endif
    return {};
}

}  // namespace tavrin::testing
