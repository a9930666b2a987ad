// Whether the tests run as a Windows program under Wine, which emulates
// Windows' letter-case rules by searching the folder for every new name:
// creating tens of thousands of files in one folder takes it many minutes.
#pragma once

#if defined(_WIN32)
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#endif

namespace tavrin::testing {

inline bool UnderWine() {
#if defined(_WIN32)
    // Wine's own entry point; Windows has none such.
    const HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll");
    return ntdll != nullptr && ::GetProcAddress(ntdll, "wine_get_version") != nullptr;
#else
    return false;
#endif
}

}  // namespace tavrin::testing
