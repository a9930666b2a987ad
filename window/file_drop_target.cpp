/*
 * Event filter on the widget it is parented to: a drag carrying URLs is accepted only when at
 * least one is a local regular file, and a drop emits filesDropped with those files in shownPath
 * form. Drags without URLs pass through to the widget untouched.
 */
#include "window/file_drop_target.h"

#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QUrl>
#include <QWidget>

#include "window/file_system_names.h"

namespace tavrin {

// Parenting to target ties the filter's lifetime to the widget it watches.
FileDropTarget::FileDropTarget(QWidget* target) : QObject(target) {
    target->setAcceptDrops(true);
    target->installEventFilter(this);
}

QStringList FileDropTarget::localFiles(const QList<QUrl>& urls) {
    QStringList files;
    for (const QUrl& url : urls) {
        // Non-local URLs are skipped, and isFile also leaves out folders and paths that do not
        // exist.
        if (!url.isLocalFile()) continue;
        const QString path = url.toLocalFile();
        if (QFileInfo(path).isFile()) files << shownPath(path);
    }
    return files;
}

bool FileDropTarget::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            // Anything with URLs is decided here, so that a line edit does
            // not paste them as text; plain text drags go on as usual.
            auto* drag = static_cast<QDropEvent*>(event);
            // Returning false lets the widget handle a plain text drag as usual.
            if (!drag->mimeData()->hasUrls()) return false;
            if (!localFiles(drag->mimeData()->urls()).isEmpty()) {
                drag->acceptProposedAction();
            } else {
                drag->ignore();
            }
            // True consumes the event even when the drag was ignored, so the widget never sees
            // these URLs.
            return true;
        }
        case QEvent::Drop: {
            auto* drop = static_cast<QDropEvent*>(event);
            if (!drop->mimeData()->hasUrls()) return false;
            const QStringList files = localFiles(drop->mimeData()->urls());
            if (files.isEmpty()) {
                drop->ignore();
                return true;
            }
            drop->acceptProposedAction();
            emit filesDropped(files);
            return true;
        }
        default:
            return QObject::eventFilter(watched, event);
    }
}

}  // namespace tavrin
