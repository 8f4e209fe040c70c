#pragma once

#include "reduced_motion.h"

#include <QDBusConnection>
#include <QObject>
#include <QString>

#include <array>

class QDBusVariant;

// Whether the desktop asks for less motion, as its settings portal says it
// (org.freedesktop.portal.Settings), from whichever of these it offers:
// - org.freedesktop.appearance reduced-motion, 1 for less motion;
// - GNOME's org.gnome.desktop.interface enable-animations, false;
// - KDE's org.kde.kdeglobals.KDE AnimationDurationFactor, 0.
// Any one of them asks for it. Read once Start() is called, which the game
// does right after its first frame, without ever blocking, and followed
// while the game runs. Until the portal has answered, and without a portal
// or with none of these settings, nothing is asked.
class MotionPreference final : public QObject, public ReducedMotion
{
    Q_OBJECT

public:
    explicit MotionPreference(QObject *parent = nullptr);

    // Reads the settings now, once, and follows them from then on.
    void Start();

    bool Reduced() const override;

Q_SIGNALS:
    void changed(bool reduced);

private Q_SLOTS:
    void settingChanged(const QString &group, const QString &key, const QDBusVariant &value);

private:
    struct Setting
    {
        const char *group;
        const char *key;
        bool (*asksForLess)(const QVariant &value);
        bool reduce = false;
    };

    void read(std::size_t index, const QString &method);
    void set(std::size_t index, const QVariant &value);

    QDBusConnection m_bus;
    bool m_started = false;
    std::array<Setting, 3> m_settings;
};
