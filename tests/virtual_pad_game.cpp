// trova-la-vilp-virtual-pad: the game as it ships (board/main.cpp), beside
// SDL's virtual joysticks, which a desktop test or the benchmark plugs in,
// moves and pulls out by commands, one a line:
//
//   attach gamepad [K]    a gamepad SDL's database knows: A and B on buttons 3 and 2
//   attach joystick [K]   a plain joystick
//   detach [K]
//   down N [K]            button N (as SDL counts, from 0) goes down
//   up N [K]
//
// K names the device, 0 unless given. The commands come from the FIFO that
// VILP_VIRTUAL_PADS names, or else from standard input. Those already
// written when the application object is made are done at once, long
// before the game opens its joysticks after its first frame; the rest as
// they come. After each, the game's joysticks are pumped, as /dev/input
// or a real device's descriptor would ring for them.

#include "joystick_buttons.h"
#include "virtual_pads.h"

#include <QApplication>
#include <QByteArray>
#include <QCoreApplication>
#include <QSocketNotifier>
#include <QWidget>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace {

const char *const Program = "trova-la-vilp-virtual-pad";

// The game's joysticks, once its scan has opened them.
JoystickButtons *gameJoysticks()
{
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (auto *buttons = window->findChild<JoystickButtons *>())
            return buttons;
    }
    return nullptr;
}

bool readable(int descriptor)
{
    pollfd ready{descriptor, POLLIN, 0};
    return ::poll(&ready, 1, 0) > 0;
}

class PadCommands final : public QObject
{
public:
    PadCommands(int descriptor, bool own)
        : m_descriptor(descriptor)
        , m_own(own)
    {
        while (m_open && readable(m_descriptor))
            readSome();
        if (!m_open)
            return;
        m_notifier = new QSocketNotifier(m_descriptor, QSocketNotifier::Read, this);
        connect(m_notifier, &QSocketNotifier::activated, this, [this] {
            readSome();
            // At the end of standard input: nothing more will come, and an
            // end rings for ever.
            if (!m_open)
                m_notifier->setEnabled(false);
        });
    }
    ~PadCommands() override
    {
        delete m_notifier;
        if (m_own)
            ::close(m_descriptor);
    }

private:
    void readSome()
    {
        char data[4096];
        const ssize_t got = ::read(m_descriptor, data, sizeof data);
        if (got < 0 && (errno == EINTR || errno == EAGAIN))
            return;
        if (got <= 0) {
            m_open = false;
            return;
        }
        m_pending.append(data, got);
        for (qsizetype end; (end = m_pending.indexOf('\n')) >= 0;) {
            const QByteArray line = m_pending.left(end).simplified();
            m_pending.remove(0, end + 1);
            if (!line.isEmpty())
                run(line);
        }
    }

    void run(const QByteArray &line)
    {
        const QList<QByteArray> words = line.split(' ');
        const QByteArray &verb = words[0];
        const bool attach = verb == "attach" && words.size() >= 2 && words.size() <= 3
                            && (words[1] == "gamepad" || words[1] == "joystick");
        const bool detach = verb == "detach" && words.size() <= 2;
        bool isNumber = false;
        const int button = words.size() >= 2 ? words[1].toInt(&isNumber) : -1;
        const bool move = (verb == "down" || verb == "up") && words.size() >= 2 && words.size() <= 3 && isNumber
                          && button >= 0;
        if (!attach && !detach && !move) {
            std::fprintf(stderr, "%s: not a command: %s\n", Program, line.constData());
            return;
        }
        const int named = attach || move ? 2 : 1; // where K stands
        const QString pad = words.size() > named ? QString::fromLatin1(words[named]) : QStringLiteral("0");
        if (attach == m_pads.Has(pad)) {
            std::fprintf(stderr, "%s: %s: device %s is %s\n", Program, line.constData(), qPrintable(pad),
                         attach ? "attached already" : "not attached");
            return;
        }
        JoystickButtons *game = gameJoysticks();
        if (attach) {
            m_pads.Plug(pad, words[1] == "gamepad" ? VirtualPads::Kind::Gamepad : VirtualPads::Kind::Joystick);
            // The desktop test reads this line to know the game found the
            // device among those already there as it opened its joysticks.
            if (!game)
                std::fprintf(stderr, "%s: %s %s attached before the game opened its joysticks\n", Program,
                             words[1].constData(), qPrintable(pad));
        } else if (detach) {
            m_pads.Unplug(pad);
        } else {
            m_pads.Button(pad, button, verb == "down");
        }
        // Plugged in or pulled out, /dev/input would tell the game; a
        // button moved, only the device's own descriptor, which the game has
        // only for a device it opened. So a device the game missed stays
        // missed, as a real one would.
        if (game && (!move || game->Devices() == m_pads.Count()))
            game->Pump();
    }

    // Made first, so that SDL's joysticks are there before the first command.
    VirtualPads m_pads;
    const int m_descriptor;
    const bool m_own;
    bool m_open = true;
    QByteArray m_pending;
    QSocketNotifier *m_notifier = nullptr;
};

PadCommands *commands = nullptr;

void endPads()
{
    delete commands;
    commands = nullptr;
}

void startPads()
{
    int descriptor = STDIN_FILENO;
    const char *fifo = std::getenv("VILP_VIRTUAL_PADS");
    if (fifo && *fifo) {
        // Open for writing too, so that the FIFO never ends while the test
        // that writes to it opens and closes its own end.
        descriptor = ::open(fifo, O_RDWR | O_CLOEXEC);
        if (descriptor < 0) {
            std::fprintf(stderr, "%s: cannot open %s: %s\n", Program, fifo, std::strerror(errno));
            return;
        }
    }
    commands = new PadCommands(descriptor, descriptor != STDIN_FILENO);
    // Before the application object goes, while its event dispatcher still
    // runs the notifier; the game's own joysticks have gone with its window.
    qAddPostRoutine(endPads);
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(startPads)
