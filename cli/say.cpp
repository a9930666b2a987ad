/*
 * Writes text on standard error one line at a time, each after the program's name, and quotes
 * names for messages.
 */
#include "cli/say.h"

#include <cstdio>

#include "ops/files/path_rules.h"

namespace tavrin {

void Say(std::string_view text) {
    if (text.empty()) return;  // nothing to say, not an empty line
    for (;;) {
        const std::size_t end = text.find('\n');
        const std::string line(text.substr(0, end));
        std::fprintf(stderr, "tavrin: %s\n", line.c_str());
        // For "a\nb\n" the loop writes "a" and "b" and then stops at the last break, so a final
        // line break adds no empty line.
        if (end == std::string_view::npos || end + 1 == text.size()) return;
        text.remove_prefix(end + 1);
    }
}

void Say(const std::vector<std::string>& texts) {
    for (const std::string& text : texts) Say(text);
}

std::string QuotedName(std::string_view text) {
    return "\"" + PrintableName(text) + "\"";
}

}  // namespace tavrin
