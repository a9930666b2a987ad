// Paths pass between the widgets and the file operations as the file
// system's own bytes, in the encoding the file system's names use (UTF-8).
#pragma once

#include <QFile>
#include <QString>
#include <string>

namespace tavrin {

inline std::string toFileSystemBytes(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

inline QString fromFileSystemBytes(const std::string& path) {
    return QFile::decodeName(QByteArray::fromStdString(path));
}

}  // namespace tavrin
