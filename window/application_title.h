// The title shown on the main window and on every notice and error box.
#pragma once

#include <QString>

#include "program_version.h"

namespace tavrin {

inline const QString kApplicationTitle =
    QStringLiteral("Tavrin File Splitter & Joiner. v" TAVRIN_VERSION);

}  // namespace tavrin
