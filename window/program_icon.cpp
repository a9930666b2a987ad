/*
 * Builds one icon from every file in the resource folder; each file adds one picture.
 */
#include "window/program_icon.h"

#include <QDir>

namespace tavrin {

QIcon ProgramIcon() {
    QIcon icon;
    const QDir pictures(QStringLiteral(":/tavrin/icon"));
    for (const QString& name : pictures.entryList(QDir::Files)) {
        icon.addFile(pictures.filePath(name));
    }
    return icon;
}

}  // namespace tavrin
