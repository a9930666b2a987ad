// Paths pass between the widgets and the file operations as the file
// system's own bytes, in the encoding the file system's names use (UTF-8).
#pragma once

#include <QFile>
#include <QString>
#include <string>

inline std::string ToFileSystemBytes(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

inline QString FromFileSystemBytes(const std::string& path) {
    return QFile::decodeName(QByteArray::fromStdString(path));
}
