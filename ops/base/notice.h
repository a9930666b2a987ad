// How an operation tells the user something: a short modal notice with one
// OK button. The window shows a message box; tests record the texts.
#pragma once

#include <string>

namespace tavrin {

class Notifier {
  public:
    virtual ~Notifier() = default;
    // Returns once the user has closed the notice.
    virtual void ShowMessage(const std::string& text) = 0;
};

}  // namespace tavrin
