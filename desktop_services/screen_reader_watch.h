#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QVariantMap>

#include <optional>

class QDBusPendingCallWatcher;

// Whether a screen reader listens, as the desktop says it. A screen reader
// reads the board aloud itself, and the game's own voice gives way to it.
// Either of these says so:
// - the accessibility bus's ScreenReaderEnabled (org.a11y.Status on
//   org.a11y.Bus), which a desktop sets while its screen reader is switched
//   on; the bus of at-spi2-core 2.62 (Debian 14) no longer has it;
// - the screen reader itself on the session bus: Orca 51 owns
//   org.gnome.Orca1.Service for as long as it runs.
//
// Qt's QAccessible::isActive() answers something else: whether the
// accessibility bus is enabled at all, which desktops also do for an
// on-screen keyboard or a magnifier, and only a moment after the first frame.
//
// The answers come from the session bus without ever blocking: they are
// asked for once Start() is called, which the game does right after its
// first frame, and followed while the game runs, as the desktop switches
// its screen reader on or off or its services come and go. Where there is
// no session bus, or neither says so, no screen reader listens.
class ScreenReaderWatch : public QObject
{
    Q_OBJECT

public:
    enum class Status {
        Unknown,   // not asked yet, or no answer yet: a few milliseconds after Start()
        Listening,
        Absent,
    };
    Q_ENUM(Status)

    explicit ScreenReaderWatch(QObject *parent = nullptr);

    // Asks now, once, and follows from then on; the answers arrive on the
    // event loop.
    void Start();

    Status CurrentStatus() const { return m_status; }
    bool Listening() const { return m_status == Status::Listening; }

Q_SIGNALS:
    void statusChanged(ScreenReaderWatch::Status status);

private Q_SLOTS:
    void propertiesChanged(const QString &interface, const QVariantMap &changed,
                           const QStringList &invalidated);

private:
    void askForFlag();
    void askForScreenReader();
    void update();

    QDBusConnection m_bus;
    bool m_started = false;
    Status m_status = Status::Unknown;
    // What each says; unknown until it has answered.
    std::optional<bool> m_flag;
    std::optional<bool> m_screenReaderRuns;
    QDBusPendingCallWatcher *m_asking = nullptr; // the latest question; older answers are stale
};
