/*
 * Learns from the desktop portal, over the session bus, whether the user wants less motion. Start
 * subscribes to changes and then asks for each setting in a small table. Replies and change
 * signals both end in set, which runs the setting's own test and stores the result. Reduced
 * combines those results, and changed is emitted only when the combined answer flips.
 */
#include "motion_preference.h"

#include "desktop_answer.h"

#include <QDBusError>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>

namespace {

const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString settingsInterface = QStringLiteral("org.freedesktop.portal.Settings");

// Older portals hand the value of Read wrapped in one more variant.
QVariant unwrapped(QVariant value)
{
    // A loop, as the number of wrappers differs between replies; a plain value passes straight
    // through.
    while (value.metaType() == QMetaType::fromType<QDBusVariant>())
        value = value.value<QDBusVariant>().variant();
    return value;
}

} // namespace

// Each row pairs a group and key with the test for its kind of value: 1 asks for less motion in
// the first, false in the second, 0 in the third. The second insists on a real bool, because
// toBool also gives false for values that hold no answer.
MotionPreference::MotionPreference(QObject *parent)
    : QObject(parent)
    , m_bus(QString())
    , m_settings{{
          {"org.freedesktop.appearance", "reduced-motion",
           [](const QVariant &v) { return v.toUInt() == 1; }},
          {"org.gnome.desktop.interface", "enable-animations",
           [](const QVariant &v) { return v.metaType() == QMetaType::fromType<bool>() && !v.toBool(); }},
          {"org.kde.kdeglobals.KDE", "AnimationDurationFactor",
           [](const QVariant &v) { return v.canConvert<double>() && v.toDouble() == 0.0; }},
      }}
{
}

void MotionPreference::Start()
{
    if (m_started)
        return;
    // Set before the bus is checked, so a later call does not try again even if there was no
    // connection.
    m_started = true;
    m_bus = QDBusConnection::sessionBus();
    if (!m_bus.isConnected())
        return;
    // Subscribing comes before reading, so a change made while the reads are under way is still
    // heard.
    m_bus.connect(portalService, portalPath, settingsInterface, QStringLiteral("SettingChanged"), this,
                  SLOT(settingChanged(QString, QString, QDBusVariant)));
    for (std::size_t i = 0; i < m_settings.size(); ++i)
        read(i, QStringLiteral("ReadOne"));
}

bool MotionPreference::Reduced() const
{
    for (const Setting &setting : m_settings) {
        if (setting.reduce)
            return true;
    }
    return false;
}

// ReadOne first, as newer portals offer it; a portal that does not know it
// is asked with Read, which every portal has.
void MotionPreference::read(std::size_t index, const QString &method)
{
    QDBusMessage call = QDBusMessage::createMethodCall(portalService, portalPath, settingsInterface, method);
    call << QString::fromLatin1(m_settings[index].group) << QString::fromLatin1(m_settings[index].key);
    // The call returns at once and the answer arrives through the event loop. With this object as
    // parent and context, no answer is handled after it is gone.
    auto *reading = new QDBusPendingCallWatcher(m_bus.asyncCall(call, DesktopAnswerWithinMs), this);
    connect(reading, &QDBusPendingCallWatcher::finished, this, [this, index, method](QDBusPendingCallWatcher *w) {
        w->deleteLater();
        const QDBusPendingReply<QDBusVariant> reply = *w;
        if (reply.isError()) {
            // Only a failed ReadOne leads to another try, so a portal that knows neither method is
            // asked twice and no more. After other errors the setting keeps the result it had.
            if (reply.error().type() == QDBusError::UnknownMethod && method == QLatin1String("ReadOne"))
                read(index, QStringLiteral("Read"));
            return;
        }
        set(index, unwrapped(reply.value().variant()));
    });
}

void MotionPreference::settingChanged(const QString &group, const QString &key, const QDBusVariant &value)
{
    // The signal also reports settings that are not in the table; those match no row and are
    // dropped.
    for (std::size_t i = 0; i < m_settings.size(); ++i) {
        if (group == QLatin1String(m_settings[i].group) && key == QLatin1String(m_settings[i].key))
            set(i, unwrapped(value.variant()));
    }
}

void MotionPreference::set(std::size_t index, const QVariant &value)
{
    // Taken before the row changes: if one setting already asks for less motion, a second one
    // joining it emits nothing.
    const bool before = Reduced();
    m_settings[index].reduce = m_settings[index].asksForLess(value);
    if (Reduced() != before)
        Q_EMIT changed(Reduced());
}
