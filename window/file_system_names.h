// Paths pass between the widgets and the file operations as UTF-8 bytes,
// which is what the file operations take on every system (on Windows they
// hand the system UTF-16, whatever the code page).
#pragma once

#include <QDir>
#include <QString>
#include <string>

namespace tavrin {

inline std::string toFileSystemBytes(const QString& path) {
    return path.toUtf8().toStdString();
}

inline QString fromFileSystemBytes(const std::string& path) {
    return QString::fromUtf8(path.data(), qsizetype(path.size()));
}

// A path from a dialog or a drop, which Qt gives with "/", in the form the
// system shows it ("\" on Windows), as the fields hold paths.
inline QString shownPath(const QString& path) {
    return QDir::toNativeSeparators(path);
}

}  // namespace tavrin
