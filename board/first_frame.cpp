/*
 * Runs a callback once after a window's first paint event, using an event filter that then removes
 * itself.
 */
#include "first_frame.h"

#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace {

class FirstFrameWatch final : public QObject
{
public:
    FirstFrameWatch(QWidget *window, QObject *context, std::function<void()> then)
        : QObject(window)
        , m_context(context)
        , m_then(std::move(then))
    {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            // Removed first, so a later paint cannot queue the callback again after it has been
            // moved away.
            watched->removeEventFilter(this);
            // The paint is drawn and flushed once the event loop comes round.
            if (m_context)
                QTimer::singleShot(0, m_context, std::move(m_then));
            deleteLater();
        }
        return false;
    }

private:
    // Becomes null if the context dies before the first paint; the callback is then dropped.
    QPointer<QObject> m_context;
    std::function<void()> m_then;
};

} // namespace

void AfterFirstFrame(QWidget *window, QObject *context, std::function<void()> then)
{
    // The window owns the watch as its parent, so it is freed even if no paint ever comes.
    new FirstFrameWatch(window, context, std::move(then));
}
