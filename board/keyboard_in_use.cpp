/*
 * Filters the application's events to keep one window's attribute in step with its latest key or
 * mouse press, and lets them all pass on.
 */
#include "keyboard_in_use.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>

KeyboardInUse::KeyboardInUse(QWidget *window)
    : QObject(window)
    , m_window(window)
{
    QCoreApplication::instance()->installEventFilter(this);
}

bool KeyboardInUse::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    const bool keyboard = type == QEvent::KeyPress;
    // Qt reports the second press of a double click as its own type.
    const bool mouse = type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick;
    if ((keyboard || mouse) && watched->isWidgetType()
        && static_cast<QWidget *>(watched)->window() == m_window
        && m_window->testAttribute(Qt::WA_KeyboardFocusChange) != keyboard) {
        m_window->setAttribute(Qt::WA_KeyboardFocusChange, keyboard);
        // Repainted at once, so the ring follows the change.
        if (QWidget *focus = m_window->focusWidget())
            focus->update();
    }
    return QObject::eventFilter(watched, event);
}
