#pragma once

#include <QObject>

#include <array>
#include <map>
#include <memory>
#include <optional>

struct SdlFunctions;

// The buttons of every joystick and gamepad plugged in, as two switches:
// what a switch box in joystick mode sends, and an adaptive controller
// whose jacks are its buttons. Read through SDL, whose database names the
// buttons of hundreds of gamepads.
//
// By default, on a gamepad SDL knows, A is switch 1 and B switch 2; on any
// other joystick its first two buttons are. Named buttons (--switch-buttons,
// counted as SDL counts a joystick's buttons, from 0) are the switches on
// every device, and other buttons do nothing.
//
// A switch is down while any device holds its button down. A device pulled
// out lets go of what it held. One plugged in works at once.
//
// Nothing is polled, so a game that waits costs nothing: SDL reads a
// device's events when the device has some, which a descriptor of the
// game's own on the same device tells, and finds devices plugged in or
// pulled out when /dev/input changes, which inotify tells. SDL is kept to
// that: it reads /dev/input itself rather than through udev, whose word
// may come after the folder's, and reads no device through hidraw; it
// starts no thread and takes no signal.
class JoystickButtons final : public QObject
{
    Q_OBJECT

public:
    // A button named nowhere.
    static constexpr int NoButton = -1;
    // SDL's library, loaded as the joysticks first start.
    static constexpr const char *Library = "libSDL2-2.0.so.0";

    // `buttons`: each switch's button, switch 1's first, or none for each
    // device's own.
    explicit JoystickButtons(std::optional<std::array<int, 2>> buttons, QObject *parent = nullptr);
    ~JoystickButtons() override;

    JoystickButtons(const JoystickButtons &) = delete;
    JoystickButtons &operator=(const JoystickButtons &) = delete;

    // Starts SDL's joysticks and opens every device plugged in. False when
    // SDL cannot start; the reason is on stderr, and keys still work.
    bool Start();

    // Takes what SDL has heard since. Called when a device or /dev/input has
    // news; tests call it after moving a virtual joystick.
    void Pump();

    // How many devices are open.
    int Devices() const { return int(m_devices.size()); }

Q_SIGNALS:
    // A switch, 0 or 1, went down or came up.
    void down(int which);
    void up(int which);
    // Any button of any device went down: the setup window learns a
    // switch's button from it. `button` as SDL counts it.
    void buttonPressed(int button);

private:
    struct Device;

    void open(int index);
    void close(int instance);
    void button(int instance, int button, bool down);
    int switchOfButton(const Device &device, int button) const;
    void held(int which, int change);

    std::optional<std::array<int, 2>> m_buttons;
    const SdlFunctions *m_sdl = nullptr;
    bool m_started = false;
    std::map<int, std::unique_ptr<Device>> m_devices; // by SDL's instance id
    // How many buttons hold each switch down, over every device.
    std::array<int, 2> m_held{};
};
