/*
 * Merges two separate answers from the session bus, a boolean property and whether a bus name has
 * an owner, into one status. Start() subscribes to changes before it asks for the present values,
 * so a change in between is not lost. Each reply, signal or owner change writes its own optional
 * and then calls update(), which alone sets the status and emits statusChanged.
 */
#include "screen_reader_watch.h"

#include "desktop_answer.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QDBusVariant>

namespace {

const QString busService = QStringLiteral("org.a11y.Bus");
const QString busPath = QStringLiteral("/org/a11y/bus");
const QString propertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");
const QString statusInterface = QStringLiteral("org.a11y.Status");
const QString screenReaderProperty = QStringLiteral("ScreenReaderEnabled");
// A screen reader's own name on the session bus while it runs.
const QString orcaService = QStringLiteral("org.gnome.Orca1.Service");

} // namespace

ScreenReaderWatch::ScreenReaderWatch(QObject *parent)
    : QObject(parent)
    , m_bus(QString())
{
}

void ScreenReaderWatch::Start()
{
    if (m_started)
        return;
    m_started = true;
    m_bus = QDBusConnection::sessionBus();
    // With no bus no callback will ever come, so both answers are settled as no here; left unset,
    // they would hold the status at Unknown for good.
    if (!m_bus.isConnected()) {
        m_flag = false;
        m_screenReaderRuns = false;
        update();
        return;
    }
    // The slot is looked up at run time by this text, so its argument types must stay in step with
    // propertiesChanged().
    m_bus.connect(busService, busPath, propertiesInterface, QStringLiteral("PropertiesChanged"), this,
                  SLOT(propertiesChanged(QString, QVariantMap, QStringList)));
    // The accessibility bus starts with the desktop, or later, with the
    // first program that needs it; it may also be restarted.
    auto *service = new QDBusServiceWatcher(busService, m_bus,
                                            QDBusServiceWatcher::WatchForOwnerChange, this);
    connect(service, &QDBusServiceWatcher::serviceOwnerChanged, this,
            [this](const QString &, const QString &, const QString &owner) {
                // An empty owner means the name has left the bus. Clearing m_asking makes a reply
                // still on its way stale, so it cannot overwrite the no set here.
                if (owner.isEmpty()) {
                    m_asking = nullptr;
                    m_flag = false;
                    update();
                } else {
                    askForFlag();
                }
            });
    auto *screenReader = new QDBusServiceWatcher(orcaService, m_bus,
                                                 QDBusServiceWatcher::WatchForOwnerChange, this);
    connect(screenReader, &QDBusServiceWatcher::serviceOwnerChanged, this,
            [this](const QString &, const QString &, const QString &owner) {
                m_screenReaderRuns = !owner.isEmpty();
                update();
            });
    askForFlag();
    askForScreenReader();
}

void ScreenReaderWatch::askForScreenReader()
{
    const QDBusMessage nameHasOwner = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("NameHasOwner"))
        << orcaService;
    auto *asking = new QDBusPendingCallWatcher(m_bus.asyncCall(nameHasOwner, DesktopAnswerWithinMs), this);
    connect(asking, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *call) {
        call->deleteLater();
        // An error, a timeout included, counts as no, so the optional is filled whenever the call
        // finishes and the status can leave Unknown.
        const QDBusPendingReply<bool> reply = *call;
        // The watcher may have heard of it first.
        if (!m_screenReaderRuns)
            m_screenReaderRuns = !reply.isError() && reply.value();
        update();
    });
}

void ScreenReaderWatch::askForFlag()
{
    QDBusMessage get =
        QDBusMessage::createMethodCall(busService, busPath, propertiesInterface, QStringLiteral("Get"));
    get << statusInterface << screenReaderProperty;
    // Asking must not start the accessibility bus: a desktop with a screen
    // reader has it running already.
    get.setAutoStartService(false);
    auto *asking = new QDBusPendingCallWatcher(m_bus.asyncCall(get, DesktopAnswerWithinMs), this);
    // A second question may start while the first is pending. If A is asked and then B, m_asking
    // is B: A's reply returns early and B's sets the flag.
    m_asking = asking;
    connect(asking, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *call) {
        call->deleteLater();
        if (call != m_asking)
            return;
        m_asking = nullptr;
        // A bus without the flag (at-spi2-core 2.62) says no.
        const QDBusPendingReply<QDBusVariant> reply = *call;
        m_flag = !reply.isError() && reply.value().variant().toBool();
        update();
    });
}

void ScreenReaderWatch::propertiesChanged(const QString &interface, const QVariantMap &changed,
                                          const QStringList &invalidated)
{
    if (interface != statusInterface)
        return;
    if (const auto value = changed.constFind(screenReaderProperty); value != changed.constEnd()) {
        // Newer than any answer still on its way.
        m_asking = nullptr;
        m_flag = value->toBool();
        update();
    } else if (invalidated.contains(screenReaderProperty)) {
        // The signal names the property here without its new value, so it has to be asked for.
        askForFlag();
    }
}

// Known once both have answered, or once either says yes.
void ScreenReaderWatch::update()
{
    Status status = Status::Unknown;
    // The first test looks at the values, the second only at whether both have answered. A flag of
    // false with the name still unset stays Unknown; a name of true is Listening even with the
    // flag unset.
    if (m_flag.value_or(false) || m_screenReaderRuns.value_or(false))
        status = Status::Listening;
    else if (m_flag && m_screenReaderRuns)
        status = Status::Absent;
    if (status == m_status)
        return;
    // Stored before the signal, so a slot that calls CurrentStatus() sees the new status.
    m_status = status;
    Q_EMIT statusChanged(status);
}
