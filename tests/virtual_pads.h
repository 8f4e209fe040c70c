#pragma once

// SDL's virtual joysticks, as a test plugs them in, moves their buttons and
// pulls them out: through SDL's own event path, as a real device's events
// go. Whoever listens (a JoystickButtons) must be pumped after each move,
// as a real device's descriptor would ring.

#include <SDL.h>

#include <QtTest>

#include <map>

class VirtualPads
{
public:
    enum class Kind { Gamepad, Joystick };

    VirtualPads()
    {
        // As the game starts SDL: no signal handlers of SDL's own, and no
        // real device read through udev or hidraw.
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        SDL_SetHint(SDL_HINT_JOYSTICK_HIDAPI, "0");
        qputenv("SDL_JOYSTICK_DISABLE_UDEV", "1");
        if (SDL_InitSubSystem(SDL_INIT_JOYSTICK) != 0)
            qFatal("SDL's joysticks: %s", SDL_GetError());
    }
    ~VirtualPads()
    {
        for (auto &[name, pad] : m_pads) {
            SDL_JoystickClose(pad.joystick);
            SDL_JoystickDetachVirtual(pad.index());
        }
        SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
    }
    VirtualPads(const VirtualPads &) = delete;
    VirtualPads &operator=(const VirtualPads &) = delete;

    // Plugs in a pad of 16 buttons, or `buttons`, by `name`. A gamepad is one SDL's
    // database knows, as a real one is: its entry maps A and B to buttons 3
    // and 2, so that they cannot pass for a joystick's first two. (A virtual
    // joystick of SDL's gamepad type would get SDL's own entry instead,
    // A and B on buttons 0 and 1.)
    void Plug(const QString &name, Kind kind, int buttons = 16)
    {
        const int index = SDL_JoystickAttachVirtual(
            kind == Kind::Gamepad ? SDL_JOYSTICK_TYPE_ARCADE_PAD : SDL_JOYSTICK_TYPE_FLIGHT_STICK, 0, buttons, 0);
        if (index < 0)
            qFatal("a virtual joystick: %s", SDL_GetError());
        if (kind == Kind::Gamepad) {
            char guid[33];
            SDL_JoystickGetGUIDString(SDL_JoystickGetDeviceGUID(index), guid, sizeof guid);
            // The database's entries leave out the checksum of the name.
            for (int i = 4; i < 8; ++i)
                guid[i] = '0';
            const QByteArray mapping = QByteArray(guid) + ",Test gamepad,a:b3,b:b2,x:b1,y:b0,start:b4,";
            if (SDL_GameControllerAddMapping(mapping.constData()) < 0)
                qFatal("a gamepad's mapping: %s", SDL_GetError());
        }
        SDL_Joystick *joystick = SDL_JoystickOpen(index);
        if (!joystick)
            qFatal("opening a virtual joystick: %s", SDL_GetError());
        m_pads[name] = {joystick};
    }

    bool Has(const QString &name) const { return m_pads.count(name) > 0; }
    int Count() const { return int(m_pads.size()); }

    void Unplug(const QString &name)
    {
        const auto found = m_pads.find(name);
        QVERIFY2(found != m_pads.end(), qPrintable(name));
        const int index = found->second.index();
        SDL_JoystickClose(found->second.joystick);
        m_pads.erase(found);
        SDL_JoystickDetachVirtual(index);
    }

    void Button(const QString &name, int button, bool down)
    {
        const auto found = m_pads.find(name);
        QVERIFY2(found != m_pads.end(), qPrintable(name));
        QCOMPARE(SDL_JoystickSetVirtualButton(found->second.joystick, button, down ? SDL_PRESSED : SDL_RELEASED), 0);
        // A virtual joystick's state reaches SDL's events when SDL updates
        // its joysticks, as a pump does.
    }

private:
    struct Pad
    {
        SDL_Joystick *joystick = nullptr;
        int index() const
        {
            const SDL_JoystickID id = SDL_JoystickInstanceID(joystick);
            for (int i = 0; i < SDL_NumJoysticks(); ++i) {
                if (SDL_JoystickGetDeviceInstanceID(i) == id)
                    return i;
            }
            return -1;
        }
    };
    std::map<QString, Pad> m_pads;
};
