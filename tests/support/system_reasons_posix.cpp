// The system's reasons on POSIX systems.
#include "tests/support/system_reasons.h"

namespace tavrin::testing {

std::string ReasonFor(Failure failure) {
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
    return {};
}

}  // namespace tavrin::testing
