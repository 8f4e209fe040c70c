#include "child_lock.h"

#include "runtime.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QWidget>

namespace {

constexpr Qt::KeyboardModifiers ChordModifiers = Qt::ControlModifier | Qt::ShiftModifier;

} // namespace

ChildLock::ChildLock(QWidget *window, Runtime &runtime)
    : QObject(window)
    , m_window(window)
    , m_runtime(runtime)
    , m_notice(new QLabel(ClosingWord, window))
{
    m_notice->setObjectName(QStringLiteral("ChildLockNotice"));
    m_notice->setAlignment(Qt::AlignCenter);
    m_notice->setStyleSheet(QStringLiteral("QLabel { background: #fff8d0; color: black; border: 2px solid black;"
                                           " font-size: 20pt; padding: 8px; }"));
    m_notice->hide();
    // The session asks each program to save its work before it ends: from
    // then on the lock lets the window close.
    connect(qApp, &QGuiApplication::commitDataRequest, this, [this] { m_open = true; });
    QCoreApplication::instance()->installEventFilter(this);
}

ChildLock::~ChildLock()
{
    QCoreApplication::instance()->removeEventFilter(this);
}

bool ChildLock::chordKey(int key) const
{
    return key == Qt::Key_Q || key == Qt::Key_Control || key == Qt::Key_Shift;
}

void ChildLock::chordPressed()
{
    m_releaseWaiting = false;
    if (m_held)
        return;
    m_held = true;
    const int hold = ++m_hold;
    placeNotice();
    m_notice->show();
    m_notice->raise();
    m_runtime.CallAt(m_runtime.ElapsedSeconds() + ChordSeconds, this, [this, hold] {
        if (!m_held || m_hold != hold)
            return;
        // A key came up just before: the chord counts only if that was
        // a repeat, as the next press will tell.
        if (m_releaseWaiting)
            m_due = true;
        else
            close();
    });
}

void ChildLock::close()
{
    m_open = true;
    m_window->close();
}

void ChildLock::chordLetGo()
{
    m_held = false;
    m_releaseWaiting = false;
    m_due = false;
    ++m_hold;
    m_notice->hide();
}

void ChildLock::placeNotice()
{
    m_notice->adjustSize();
    const QSize size = m_notice->size().expandedTo(QSize(m_window->width() / 2, 0)).boundedTo(m_window->size());
    m_notice->setGeometry(QRect(QPoint((m_window->width() - size.width()) / 2,
                                       (m_window->height() - size.height()) / 2),
                                size));
}

bool ChildLock::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window && event->type() == QEvent::Close) {
        // While the session saves itself Qt may ask the windows to close:
        // a refusal would hold up the logout.
        if (m_open || qApp->isSavingSession())
            return false;
        event->ignore();
        return true;
    }
    if (!watched->isWidgetType() || static_cast<QWidget *>(watched)->window() != m_window)
        return false;

    switch (event->type()) {
    case QEvent::KeyPress: {
        const auto *key = static_cast<QKeyEvent *>(event);
        const Qt::KeyboardModifiers modifiers =
            key->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier | Qt::MetaModifier);
        if (key->key() == Qt::Key_Q && modifiers == ChordModifiers) {
            // A held key repeats as a release and a press of one moment.
            if (m_releaseWaiting && key->timestamp() == m_releaseTimestamp) {
                m_releaseWaiting = false;
                if (m_due)
                    close();
            } else {
                chordPressed();
            }
            return true;
        }
        if (m_held && !chordKey(key->key()))
            chordLetGo(); // another key joined in: not the adult's chord
        return key->key() == Qt::Key_Escape || key->key() == Qt::Key_F11;
    }
    case QEvent::KeyRelease: {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (!m_held || !chordKey(key->key()) || key->isAutoRepeat())
            return false;
        // Told a moment late, in case a press of the same moment shows it
        // was a repeat Qt did not mark.
        m_releaseWaiting = true;
        m_releaseTimestamp = key->timestamp();
        const int release = ++m_release;
        m_runtime.CallAt(m_runtime.ElapsedSeconds() + ReleaseWaitSeconds, this, [this, release] {
            if (m_release == release && m_releaseWaiting)
                chordLetGo();
        });
        return false;
    }
    case QEvent::WindowDeactivate:
        // The keys' coming up may go to another window.
        if (watched == m_window && m_held)
            chordLetGo();
        return false;
    case QEvent::ShortcutOverride: {
        // Ctrl+Q is taken here, before its shortcut sees it.
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Q && (key->modifiers() & Qt::ControlModifier)) {
            event->accept();
            return true;
        }
        return false;
    }
    default:
        return false;
    }
}
