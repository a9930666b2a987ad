#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include "tests/support/under_wine.h"

namespace tavrin::testing {

bool UnderWine() {
    // Wine's own entry point; Windows has none such.
    const HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll");
    return ntdll != nullptr && ::GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

}  // namespace tavrin::testing
