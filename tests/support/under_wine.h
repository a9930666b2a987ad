// Whether the tests run as a Windows program under Wine, which emulates
// Windows' letter-case rules by searching the folder for every new name:
// creating tens of thousands of files in one folder takes it many minutes.
#pragma once

namespace tavrin::testing {

bool UnderWine();

}  // namespace tavrin::testing
