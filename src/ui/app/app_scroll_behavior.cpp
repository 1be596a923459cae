/*
 * Turns on left-button drag scrolling for each scroll area and item view when it is polished.
 */
#include "ui/app/app_scroll_behavior.h"

#include <QAbstractItemView>
#include <QEvent>
#include <QScrollArea>
#include <QScroller>

bool AppScrollBehavior::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Polish) {
        // Casting to QAbstractScrollArea here would also take in QTextEdit and QPlainTextEdit.
        QAbstractScrollArea *area = qobject_cast<QScrollArea *>(watched);
        if (!area)
            area = qobject_cast<QAbstractItemView *>(watched);
        if (area && !QScroller::hasScroller(area->viewport()))
            QScroller::grabGesture(area->viewport(), QScroller::LeftMouseButtonGesture);
    }
    return QObject::eventFilter(watched, event);
}
