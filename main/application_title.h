// The title shown on the main window and on every notice and error box.
#pragma once

#include <QString>

namespace tavrin {

inline const QString kApplicationTitle = QStringLiteral("Tavrin File Splitter & Joiner. v1.0");

}  // namespace tavrin
