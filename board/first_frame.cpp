#include "first_frame.h"

#include <QEvent>
#include <QGuiApplication>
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
            watched->removeEventFilter(this);
            // The paint is drawn and flushed once the event loop comes round.
            // Then a round trip to the window system: until it has taken the
            // frame, whatever the program sends it next would be handled
            // first, before those who watch the window hear of the frame.
            if (m_context)
                QTimer::singleShot(0, m_context, [then = std::move(m_then)] {
                    QGuiApplication::sync();
                    then();
                });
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
