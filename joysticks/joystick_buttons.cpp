#include "joystick_buttons.h"

#include <QFileSystemWatcher>
#include <QSocketNotifier>

#include <SDL.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <type_traits>

#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

// SDL, loaded as the joysticks first start rather than by the dynamic
// loader as the game starts: SDL brings some thirty libraries of its own
// (sound, Wayland, X11), which every start would otherwise load, in plain
// play too. Once loaded it stays.
struct SdlFunctions
{
    decltype(&SDL_SetHint) setHint;
    decltype(&SDL_InitSubSystem) initSubSystem;
    decltype(&SDL_QuitSubSystem) quitSubSystem;
    decltype(&SDL_GetError) getError;
    decltype(&SDL_EventState) eventState;
    decltype(&SDL_PumpEvents) pumpEvents;
    decltype(&SDL_PeepEvents) peepEvents;
    decltype(&SDL_JoystickGetDeviceInstanceID) deviceInstance;
    decltype(&SDL_JoystickNameForIndex) nameForIndex;
    decltype(&SDL_JoystickOpen) joystickOpen;
    decltype(&SDL_JoystickPath) joystickPath;
    decltype(&SDL_JoystickClose) joystickClose;
    decltype(&SDL_IsGameController) isGameController;
    decltype(&SDL_GameControllerOpen) controllerOpen;
    decltype(&SDL_GameControllerGetBindForButton) bindForButton;
    decltype(&SDL_GameControllerClose) controllerClose;
};

namespace {

// SDL's functions, or none, and why, when the library or one of them is
// missing.
const SdlFunctions *loadSdl(std::string &why)
{
    static const std::optional<SdlFunctions> loaded = [&why]() -> std::optional<SdlFunctions> {
        void *handle = dlopen(JoystickButtons::Library, RTLD_NOW | RTLD_LOCAL);
        const auto function = [handle](auto &pointer, const char *name) {
            pointer = reinterpret_cast<std::remove_reference_t<decltype(pointer)>>(dlsym(handle, name));
            return pointer != nullptr;
        };
        SdlFunctions sdl{};
        if (handle && function(sdl.setHint, "SDL_SetHint") && function(sdl.initSubSystem, "SDL_InitSubSystem")
            && function(sdl.quitSubSystem, "SDL_QuitSubSystem") && function(sdl.getError, "SDL_GetError")
            && function(sdl.eventState, "SDL_EventState") && function(sdl.pumpEvents, "SDL_PumpEvents")
            && function(sdl.peepEvents, "SDL_PeepEvents")
            && function(sdl.deviceInstance, "SDL_JoystickGetDeviceInstanceID")
            && function(sdl.nameForIndex, "SDL_JoystickNameForIndex")
            && function(sdl.joystickOpen, "SDL_JoystickOpen") && function(sdl.joystickPath, "SDL_JoystickPath")
            && function(sdl.joystickClose, "SDL_JoystickClose")
            && function(sdl.isGameController, "SDL_IsGameController")
            && function(sdl.controllerOpen, "SDL_GameControllerOpen")
            && function(sdl.bindForButton, "SDL_GameControllerGetBindForButton")
            && function(sdl.controllerClose, "SDL_GameControllerClose"))
            return sdl;
        const char *error = dlerror();
        why = error ? error : std::string(JoystickButtons::Library) + " cannot be loaded";
        if (handle)
            dlclose(handle);
        return std::nullopt;
    }();
    if (!loaded && why.empty())
        why = std::string(JoystickButtons::Library) + " could not be loaded";
    return loaded ? &*loaded : nullptr;
}

const char *const InputFolder = "/dev/input";

// SDL reads environment variables, not hints, to leave udev alone; each is
// set for SDL's start and put back as it was after. (SDL's HID layer still
// opens one udev monitor, which nothing reads.)
class EnvironmentWhile
{
public:
    EnvironmentWhile(const char *name, const char *value)
        : m_name(name)
    {
        if (const char *old = std::getenv(name))
            m_old = old;
        ::setenv(name, value, 1);
    }
    ~EnvironmentWhile()
    {
        if (m_old)
            ::setenv(m_name, m_old->c_str(), 1);
        else
            ::unsetenv(m_name);
    }

    EnvironmentWhile(const EnvironmentWhile &) = delete;
    EnvironmentWhile &operator=(const EnvironmentWhile &) = delete;

private:
    const char *m_name;
    std::optional<std::string> m_old;
};

// Each event SDL would queue and the game never reads: a stick's motion
// above all, which a worn stick sends without end.
constexpr Uint32 Unread[] = {
    SDL_JOYAXISMOTION, SDL_JOYBALLMOTION, SDL_JOYHATMOTION, SDL_JOYBATTERYUPDATED,
    SDL_CONTROLLERAXISMOTION, SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLERBUTTONUP, SDL_CONTROLLERDEVICEADDED,
    SDL_CONTROLLERDEVICEREMOVED, SDL_CONTROLLERDEVICEREMAPPED, SDL_CONTROLLERTOUCHPADDOWN,
    SDL_CONTROLLERTOUCHPADMOTION, SDL_CONTROLLERTOUCHPADUP, SDL_CONTROLLERSENSORUPDATE,
};

} // namespace

struct JoystickButtons::Device
{
    const SdlFunctions &sdl;
    SDL_Joystick *joystick = nullptr;
    SDL_GameController *controller = nullptr; // on a gamepad SDL knows
    // Its own switches' buttons, when none are named.
    std::array<int, 2> ownButtons{0, 1};
    std::set<int> down;
    // The game's own descriptor on the device, which says when it has
    // events for SDL to read.
    int descriptor = -1;
    std::unique_ptr<QSocketNotifier> notifier;

    explicit Device(const SdlFunctions &library)
        : sdl(library)
    {
    }
    Device(const Device &) = delete;
    Device &operator=(const Device &) = delete;
    ~Device()
    {
        notifier.reset();
        if (descriptor >= 0)
            ::close(descriptor);
        if (controller)
            sdl.controllerClose(controller);
        if (joystick)
            sdl.joystickClose(joystick);
    }
};

JoystickButtons::JoystickButtons(std::optional<std::array<int, 2>> buttons, QObject *parent)
    : QObject(parent)
    , m_buttons(buttons)
{
}

JoystickButtons::~JoystickButtons()
{
    m_devices.clear();
    if (m_started)
        m_sdl->quitSubSystem(SDL_INIT_GAMECONTROLLER);
}

bool JoystickButtons::Start()
{
    if (m_started)
        return true;
    std::string why;
    m_sdl = loadSdl(why);
    if (!m_sdl) {
        std::fprintf(stderr, "trova-la-vilp: joysticks cannot be read: %s\n", why.c_str());
        return false;
    }
    // SDL's own handlers would turn SIGTERM and SIGINT into events no one
    // reads, and a logout would not end the game.
    m_sdl->setHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // Every device through evdev, which the game's descriptor can watch;
    // hidraw is read another way, and is rarely the user's anyway.
    m_sdl->setHint(SDL_HINT_JOYSTICK_HIDAPI, "0");
    // There is no SDL window to be in front: a switch counts whenever the
    // game's own window takes it.
    m_sdl->setHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    {
        const EnvironmentWhile noUdev("SDL_JOYSTICK_DISABLE_UDEV", "1");
        const EnvironmentWhile noHidUdev("SDL_HIDAPI_JOYSTICK_DISABLE_UDEV", "1");
        if (m_sdl->initSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
            std::fprintf(stderr, "trova-la-vilp: joysticks cannot be read: %s\n", m_sdl->getError());
            return false;
        }
    }
    m_started = true;
    for (const Uint32 type : Unread)
        m_sdl->eventState(type, SDL_IGNORE);

    // Devices plugged in or pulled out, and a device's rights given to the
    // user at the seat after it appears, change the folder.
    auto *folder = new QFileSystemWatcher(this);
    if (folder->addPath(QString::fromLatin1(InputFolder)))
        connect(folder, &QFileSystemWatcher::directoryChanged, this, &JoystickButtons::Pump);
    // SDL tells of the devices already plugged in as of those plugged in now.
    Pump();
    return true;
}

void JoystickButtons::Pump()
{
    if (!m_started)
        return;
    m_sdl->pumpEvents();
    SDL_Event event;
    while (m_sdl->peepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) {
        switch (event.type) {
        case SDL_JOYDEVICEADDED:
            open(event.jdevice.which);
            break;
        case SDL_JOYDEVICEREMOVED:
            close(event.jdevice.which);
            break;
        case SDL_JOYBUTTONDOWN:
        case SDL_JOYBUTTONUP:
            button(event.jbutton.which, event.jbutton.button, event.type == SDL_JOYBUTTONDOWN);
            break;
        default:
            break;
        }
    }
}

void JoystickButtons::open(int index)
{
    const SDL_JoystickID instance = m_sdl->deviceInstance(index);
    if (instance < 0 || m_devices.count(instance))
        return;
    auto device = std::make_unique<Device>(*m_sdl);
    device->joystick = m_sdl->joystickOpen(index);
    if (!device->joystick) {
        std::fprintf(stderr, "trova-la-vilp: the joystick '%s' cannot be opened: %s\n",
                     m_sdl->nameForIndex(index), m_sdl->getError());
        return;
    }
    if (m_sdl->isGameController(index))
        device->controller = m_sdl->controllerOpen(index);
    if (device->controller) {
        const SDL_GameControllerButton named[] = {SDL_CONTROLLER_BUTTON_A, SDL_CONTROLLER_BUTTON_B};
        for (std::size_t i = 0; i < device->ownButtons.size(); ++i) {
            const SDL_GameControllerButtonBind bind = m_sdl->bindForButton(device->controller, named[i]);
            if (bind.bindType == SDL_CONTROLLER_BINDTYPE_BUTTON)
                device->ownButtons[i] = bind.value.button;
        }
    }
    // A virtual joystick has no path: whoever moves it pumps.
    if (const char *path = m_sdl->joystickPath(device->joystick)) {
        device->descriptor = ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (device->descriptor >= 0) {
            const int descriptor = device->descriptor;
            device->notifier = std::make_unique<QSocketNotifier>(descriptor, QSocketNotifier::Read);
            QSocketNotifier *notifier = device->notifier.get();
            connect(notifier, &QSocketNotifier::activated, this, [this, descriptor, notifier] {
                // The game's copy of the events is only a bell: SDL reads
                // its own.
                char events[4096];
                ssize_t read = 0;
                while ((read = ::read(descriptor, events, sizeof events)) > 0) {
                }
                // Gone (ENODEV): the folder tells SDL, and this descriptor
                // would ring for ever meanwhile.
                if (read == 0 || (errno != EAGAIN && errno != EINTR))
                    notifier->setEnabled(false);
                Pump();
            });
        }
    }
    m_devices.emplace(instance, std::move(device));
}

void JoystickButtons::close(int instance)
{
    const auto found = m_devices.find(instance);
    if (found == m_devices.end())
        return;
    // Pulled out mid-hold: what it held comes up.
    const std::set<int> held = found->second->down;
    for (const int b : held)
        button(instance, b, false);
    m_devices.erase(found);
}

int JoystickButtons::switchOfButton(const Device &device, int button) const
{
    const std::array<int, 2> &buttons = m_buttons ? *m_buttons : device.ownButtons;
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        if (buttons[i] != NoButton && buttons[i] == button)
            return int(i);
    }
    return -1;
}

void JoystickButtons::button(int instance, int button, bool down)
{
    const auto found = m_devices.find(instance);
    if (found == m_devices.end())
        return;
    Device &device = *found->second;
    if (down ? !device.down.insert(button).second : device.down.erase(button) == 0)
        return;
    if (down)
        Q_EMIT buttonPressed(button);
    if (const int which = switchOfButton(device, button); which >= 0)
        held(which, down ? 1 : -1);
}

void JoystickButtons::held(int which, int change)
{
    int &count = m_held[std::size_t(which)];
    const bool was = count > 0;
    count += change;
    const bool now = count > 0;
    if (was == now)
        return;
    if (now)
        Q_EMIT down(which);
    else
        Q_EMIT up(which);
}
