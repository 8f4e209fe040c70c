// A desktop service that never answers: it takes names on the session bus,
// or listens on a socket and takes every connection, and replies to
// nothing, as a service does that hangs once started. For the benchmark's
// rows that start the game with one.
//
//   silent-service [--socket PATH] [NAME...]
//
// Prints "ready" once it owns every name and listens; ends when its
// standard input closes.

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusVirtualObject>
#include <QLocalServer>
#include <QLocalSocket>
#include <QSocketNotifier>

#include <cstdio>
#include <unistd.h>

namespace {

// Every call to any object of the names' owner comes here and is dropped:
// no reply, not even an error, so the caller waits for its time-out.
class Silence final : public QDBusVirtualObject
{
public:
    QString introspect(const QString &) const override { return {}; }
    bool handleMessage(const QDBusMessage &, const QDBusConnection &) override { return true; }
};

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QStringList names = app.arguments().mid(1);
    QLocalServer server;
    if (names.size() >= 2 && names.first() == QLatin1String("--socket")) {
        const QString path = names.at(1);
        names = names.mid(2);
        QLocalServer::removeServer(path);
        if (!server.listen(path)) {
            std::fprintf(stderr, "silent-service: cannot listen on %s\n", qPrintable(path));
            return 1;
        }
        // Taken and kept open, never read from or written to.
        QObject::connect(&server, &QLocalServer::newConnection, &server, [&server] {
            while (server.nextPendingConnection()) {
            }
        });
    }
    Silence silence;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!names.isEmpty() && !bus.registerVirtualObject(QStringLiteral("/"), &silence, QDBusConnection::SubPath)) {
        std::fprintf(stderr, "silent-service: no session bus\n");
        return 1;
    }
    for (const QString &name : names) {
        if (!bus.registerService(name)) {
            std::fprintf(stderr, "silent-service: cannot own %s\n", qPrintable(name));
            return 1;
        }
    }
    std::printf("ready\n");
    std::fflush(stdout);
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [] {
        char byte;
        if (read(STDIN_FILENO, &byte, 1) <= 0)
            QCoreApplication::quit();
    });
    return app.exec();
}
