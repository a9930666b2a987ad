// The system's reasons on Windows.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include "ops/files/file_errors.h"
#include "tests/support/system_reasons.h"

namespace tavrin::testing {

std::string ReasonFor(Failure failure) {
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
    return {};
}

}  // namespace tavrin::testing
