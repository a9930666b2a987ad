// What the About link shows.
#pragma once

#include <QString>
#include <QStringList>

#include "program_version.h"

namespace tavrin::about {

// Being an inline variable, kTitle is one shared QString across every file that includes this
// header, built once at start-up from the literal.
inline const QString kTitle = QStringLiteral("For everyone who ever needed a file in pieces");

// One entry per line; "&&" shows one "&".
inline const QStringList kLines = {
    QStringLiteral("[ May your files always come back whole ]"),
    QString(),
    QStringLiteral("Tavrin File Splitter && Joiner. v" TAVRIN_VERSION " "),
    QStringLiteral("Splits files by size or by lines, and joins them again."),
    QString(),
    QStringLiteral("- The Tavrin developers"),
    QStringLiteral("Anytown, Earth"),
    QStringLiteral("tavrin@example.org"),
    QStringLiteral("Date: 2026-12-15"),
    QString(),
    QString(),
    QString(),
    QString(24, QLatin1Char(' ')) + QStringLiteral("[ OK ]"),
    QString(),
};

}  // namespace tavrin::about
