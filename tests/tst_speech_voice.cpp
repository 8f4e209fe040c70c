// The real voice, SpeechVoice, against speech-dispatcher as it sees it: a
// fake service on a private socket that speaks SSIP, held, dropped or gone.
// It needs no window. The whole stack, through speech-dispatcher to a sound
// server, is heard by tests/desktop/tst_voice.py.

#include "speech_voice.h"

#include <QDir>
#include <QElapsedTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QTest>

#include <cstdio>
#include <unistd.h>

namespace {

// speech-dispatcher as the voice sees it, on a private socket that the
// voice is pointed at while this lives: it answers each line of SSIP, and
// records each text it is asked to say. While held, it answers nothing, as
// speech-dispatcher coming up. No real one can be started meanwhile.
class FakeSpeechDispatcher : public QObject
{
public:
    QStringList texts;
    QStringList priorities; // the priority each text was sent at, as SSIP names it
    int connections = 0;

    FakeSpeechDispatcher()
    {
        m_server.listen(m_folder.filePath(QStringLiteral("speechd.sock")));
        qputenv("SPEECHD_ADDRESS", "unix_socket:" + m_server.fullServerName().toUtf8());
        qputenv("SPEECHD_CMD", m_folder.filePath(QStringLiteral("no-speech-dispatcher")).toUtf8());
        connect(&m_server, &QLocalServer::newConnection, this, [this] {
            while (QLocalSocket *client = m_server.nextPendingConnection()) {
                ++connections;
                m_clients << client;
                connect(client, &QLocalSocket::readyRead, this, [this, client] { serve(client); });
            }
        });
    }

    ~FakeSpeechDispatcher() override
    {
        qunsetenv("SPEECHD_ADDRESS");
        qunsetenv("SPEECHD_CMD");
    }

    void Hold(bool held)
    {
        m_held = held;
        for (QLocalSocket *client : std::as_const(m_clients))
            serve(client);
    }

    // As when speech-dispatcher ends: every connection goes.
    void DropAll()
    {
        for (QLocalSocket *client : std::as_const(m_clients))
            client->abort();
        m_clients.clear();
    }

private:
    void serve(QLocalSocket *client)
    {
        while (!m_held && client->canReadLine()) {
            const QByteArray line = client->readLine().chopped(2);
            if (m_receiving) {
                if (line == ".") {
                    m_receiving = false;
                    texts << QString::fromUtf8(m_text.join(' '));
                    priorities << m_priority;
                    m_text.clear();
                    client->write("225-1\r\n225 OK MESSAGE QUEUED\r\n");
                } else {
                    m_text << line;
                }
            } else if (line.toUpper().startsWith("SET SELF PRIORITY ")) {
                m_priority = QString::fromLatin1(line.mid(18)).toLower();
                client->write("202 OK PRIORITY SET\r\n");
            } else if (line.toUpper() == "SPEAK") {
                m_receiving = true;
                client->write("230 OK RECEIVING DATA\r\n");
            } else {
                client->write("200 OK\r\n");
            }
        }
    }

    QTemporaryDir m_folder;
    QLocalServer m_server;
    QList<QLocalSocket *> m_clients;
    bool m_held = false;
    bool m_receiving = false;
    QByteArrayList m_text;
    QString m_priority = QStringLiteral("text"); // speech-dispatcher's default
};

} // namespace

class TestSpeechVoice : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void withoutSpeechServiceStaysSilentAndNeverBlocks();
    void withoutItsClientLibraryStaysSilentAndSaysWhy_data();
    void withoutItsClientLibraryStaysSilentAndSaysWhy();
    void wordsWaitingForTheConnectionAreSaidOnlyTheLatest();
    void lostConnectionIsOpenedAgainForTheNextWords();
    void unreachableAtStartIsCalledAgainAtTheNextPick();
    void picksAreSaidWholeAndStepsInPassing();
};

// With speech-dispatcher nowhere to be found and impossible to start, the
// real voice falls silent for good: starting and speaking return at once,
// and closing joins its thread.
void TestSpeechVoice::withoutSpeechServiceStaysSilentAndNeverBlocks()
{
    const QByteArray folder = QDir::tempPath().toUtf8() + "/vilp-no-speech-" + QByteArray::number(QCoreApplication::applicationPid());
    qputenv("SPEECHD_ADDRESS", "unix_socket:" + folder + "/nowhere/speechd.sock");
    qputenv("SPEECHD_CMD", folder + "/no-speech-dispatcher");
    {
        SpeechVoice voice;
        QElapsedTimer wall;
        wall.start();
        voice.Start();
        voice.Say(QStringLiteral("uno... a destra"));
        QVERIFY2(wall.elapsed() < 100, qPrintable(QString::number(wall.elapsed())));
        QTRY_VERIFY_WITH_TIMEOUT(voice.CurrentState() == SpeechVoice::State::Silent, 20000);
        wall.restart();
        for (int i = 0; i < 20; ++i)
            voice.Say(QStringLiteral("due... prima"));
        voice.Stop();
        QVERIFY(wall.elapsed() < 100);
        QCOMPARE(voice.CurrentState(), SpeechVoice::State::Silent);
    }
    // Closing while it is still trying to connect ends cleanly too.
    {
        SpeechVoice voice;
        voice.Start();
    }
    qunsetenv("SPEECHD_ADDRESS");
    qunsetenv("SPEECHD_CMD");
}

void TestSpeechVoice::withoutItsClientLibraryStaysSilentAndSaysWhy_data()
{
    QTest::addColumn<QString>("library");
    QTest::addColumn<QString>("why");
    QTest::newRow("not installed") << "libspeechd-vilp-missing.so.2" << "libspeechd-vilp-missing.so.2: cannot open";
    // Another library under its name: a library, but not speech-dispatcher's.
    QTest::newRow("without its functions") << "libm.so.6" << "undefined symbol: spd_open2";
}

// The client library is loaded only as the voice first connects. Where it
// cannot be, the voice falls silent at once and says why in one line, and a
// speech-dispatcher that could answer is never called.
void TestSpeechVoice::withoutItsClientLibraryStaysSilentAndSaysWhy()
{
    QFETCH(QString, library);
    QFETCH(QString, why);
    FakeSpeechDispatcher service;
    QTemporaryFile errors;
    QVERIFY(errors.open());
    std::fflush(stderr);
    const int savedStderr = dup(STDERR_FILENO);
    dup2(errors.handle(), STDERR_FILENO);
    {
        SpeechVoice voice(library.toStdString());
        voice.Say(QStringLiteral("uno... a destra"));
        QTRY_COMPARE(voice.CurrentState(), SpeechVoice::State::Silent);
        QElapsedTimer wall;
        wall.start();
        voice.Say(QStringLiteral("due... a destra"));
        voice.SayInPassing(QStringLiteral("tre"));
        voice.Stop();
        QVERIFY(wall.elapsed() < 100);
        // Time for the voice's thread to act on those words, as it must not.
        QTest::qWait(50);
    }
    std::fflush(stderr);
    dup2(savedStderr, STDERR_FILENO);
    close(savedStderr);

    // The file's offset is shared with what wrote through standard error.
    QVERIFY(errors.seek(0));
    const QStringList lines = QString::fromUtf8(errors.readAll()).split('\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 1);
    QVERIFY2(lines[0].contains(QStringLiteral("playing without the voice: ")) && lines[0].contains(why),
             qPrintable(lines[0]));
    QCOMPARE(service.connections, 0);
}

// A pick made while speech-dispatcher is still coming up is said once it
// answers; the picks it overtook are not said at all.
void TestSpeechVoice::wordsWaitingForTheConnectionAreSaidOnlyTheLatest()
{
    FakeSpeechDispatcher service;
    service.Hold(true);
    {
        SpeechVoice voice;
        voice.Start();
        QTRY_COMPARE(service.connections, 1);
        voice.Say(QStringLiteral("uno... a destra"));
        voice.Say(QStringLiteral("due... a destra"));
        QTest::qWait(50);
        QCOMPARE(voice.CurrentState(), SpeechVoice::State::Starting);
        voice.Say(QStringLiteral("tre! bravo!"));
        service.Hold(false);
        QTRY_COMPARE(service.texts, QStringList{"tre! bravo!"});
        QCOMPARE(voice.CurrentState(), SpeechVoice::State::Ready);
    }
}

// speech-dispatcher ended mid-game: the next words open a new connection and
// are said, and so are the ones after them.
void TestSpeechVoice::lostConnectionIsOpenedAgainForTheNextWords()
{
    FakeSpeechDispatcher service;
    {
        SpeechVoice voice;
        voice.Say(QStringLiteral("uno... a destra"));
        QTRY_COMPARE(service.texts.size(), 1);
        service.DropAll();
        QTest::qWait(50);
        voice.Say(QStringLiteral("due... a destra"));
        QTRY_COMPARE(service.texts.size(), 2);
        QCOMPARE(service.texts.last(), "due... a destra");
        QCOMPARE(service.connections, 2);
        voice.Say(QStringLiteral("tre! bravo!"));
        QTRY_COMPARE(service.texts.size(), 3);
        QCOMPARE(service.connections, 2);
    }
}

// speech-dispatcher could not be reached when the game started (it was
// starting for another program, say): the next pick calls it again and is
// said, instead of the game staying mute until it is restarted.
void TestSpeechVoice::unreachableAtStartIsCalledAgainAtTheNextPick()
{
    QTemporaryDir nowhere;
    qputenv("SPEECHD_ADDRESS", "unix_socket:" + nowhere.filePath(QStringLiteral("speechd.sock")).toUtf8());
    qputenv("SPEECHD_CMD", nowhere.filePath(QStringLiteral("no-speech-dispatcher")).toUtf8());
    SpeechVoice voice;
    voice.Say(QStringLiteral("uno... a destra"));
    QTRY_COMPARE(voice.CurrentState(), SpeechVoice::State::Silent);

    FakeSpeechDispatcher service;
    voice.Say(QStringLiteral("due... a destra"));
    QTRY_COMPARE(service.texts, QStringList{"due... a destra"});
    QCOMPARE(voice.CurrentState(), SpeechVoice::State::Ready);
}

// A pick's words go as a message, which speech-dispatcher says whole; words
// in passing (where a scan's focus has come) as text, which waits for a
// message and is cut short by the next words. A pick drops the words in
// passing that were still waiting to be handed on: they are out of date.
void TestSpeechVoice::picksAreSaidWholeAndStepsInPassing()
{
    FakeSpeechDispatcher service;
    service.Hold(true);
    {
        SpeechVoice voice;
        voice.Start();
        QTRY_COMPARE(service.connections, 1);
        voice.SayInPassing(QStringLiteral("uno"));
        voice.Say(QStringLiteral("due... a destra"));
        voice.SayInPassing(QStringLiteral("tre"));
        service.Hold(false);
        QTRY_COMPARE(service.texts, (QStringList{"due... a destra", "tre"}));
        QCOMPARE(service.priorities, (QStringList{"message", "text"}));

        voice.SayInPassing(QStringLiteral("quattro"));
        QTRY_COMPARE(service.texts.size(), 3);
        QCOMPARE(service.priorities.last(), "text");
        voice.Say(QStringLiteral("quattro! bravo!"));
        QTRY_COMPARE(service.texts.size(), 4);
        QCOMPARE(service.priorities.last(), "message");
    }
}

QTEST_MAIN(TestSpeechVoice)
#include "tst_speech_voice.moc"
