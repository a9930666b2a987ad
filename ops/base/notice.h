// How an operation tells the user something: a short modal notice with one
// OK button, or, before it changes anything, a question. The window shows a
// message box; tests record the texts.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tavrin {

class Notifier {
  public:
    virtual ~Notifier() = default;
    // Returns once the user has closed the notice.
    virtual void ShowMessage(const std::string& text) = 0;
    // A question with Yes and No, No the default; true for Yes. Where no
    // one can be asked, the answer is No.
    virtual bool AskYesNo(const std::string& question) {
        (void)question;
        return false;
    }
};

// An operation's final notice with what the user should know beside it
// ("Done." and, each on a line of its own, the remarks): the window shows it
// whole, the command line keeps "Done." to itself and says the remarks.
std::string WithRemarks(std::string_view notice, const std::vector<std::string>& remarks);

// The remarks of a final notice, one a line; none for a plain notice.
std::vector<std::string> RemarksOf(std::string_view finalNotice);

}  // namespace tavrin
