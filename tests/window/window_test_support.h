// What the window tests share: the window with scripted dialogs, path
// conversion and reading back the pieces a split wrote.
#pragma once

#include <gtest/gtest.h>

#include <QFile>
#include <QString>
#include <regex>
#include <string>
#include <vector>

#include "scripted_modal_ui.h"
#include "temp_dir.h"
#include "unit1.h"

namespace tavrin::testing {

// A path's bytes as the window's fields hold them.
inline QString Q(const std::string& bytes) {
    return QFile::decodeName(QByteArray::fromStdString(bytes));
}

// Every test gets a fresh window whose modal parts answer from a script.
class WindowTest : public ::testing::Test {
  protected:
    ScriptedModalUi ui;
    TForm1 form{ui};
};

inline std::string RegexEscaped(const std::string& text) {
    static const std::regex special(R"([.^$|()\[\]{}*+?\\])");
    return std::regex_replace(text, special, R"(\$&)");
}

// The paths of the pieces in dir, in piece-number order. Every entry must be
// named "<number>-<baseName>-0-<three letters A..O><extension>", numbered 1..n.
inline std::vector<std::string> PiecesInNumberOrder(const TempDir& dir, const std::string& baseName,
                                                    const std::string& extension = "") {
    const std::regex shape("([0-9]+)-" + RegexEscaped(baseName) + "-0-[A-O]{3}" +
                           RegexEscaped(extension));
    const std::vector<std::string> names = dir.Entries();
    std::vector<std::string> pieces(names.size());
    for (const std::string& name : names) {
        std::smatch match;
        if (!std::regex_match(name, match, shape)) {
            ADD_FAILURE() << "not a piece name: " << name;
            continue;
        }
        const std::size_t number = std::stoul(match[1]);
        if (number < 1 || number > names.size()) {
            ADD_FAILURE() << "piece number out of order: " << name;
            continue;
        }
        pieces[number - 1] = dir / name;
    }
    return pieces;
}

inline std::vector<std::size_t> SizesOf(const std::vector<std::string>& paths) {
    std::vector<std::size_t> sizes;
    for (const std::string& path : paths) sizes.push_back(ReadFile(path).size());
    return sizes;
}

inline std::string Concatenated(const std::vector<std::string>& paths) {
    std::string all;
    for (const std::string& path : paths) all += ReadFile(path);
    return all;
}

}  // namespace tavrin::testing
