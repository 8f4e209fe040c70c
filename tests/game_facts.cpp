// Writes, as JSON, the facts of the game that the desktop tests look for on
// screen and listen for: the texts of the rules' tables and the words said of
// each pick, the pauses of a pick, and where each widget lies in the window,
// read off the real window at its one size. The desktop tests read this
// file (tests/desktop/harness/facts.py), so each fact is written once, in
// the game's own code, and a test follows when it changes.
//
//   game-facts FILE

#include "board_window.h"
#include "cover_button.h"
#include "hunt.h"
#include "pick_timing.h"
#include "speaker_button.h"
#include "spoken_words.h"
#include "text_box.h"

#include <QApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPushButton>

#include <cstdio>

namespace {

QJsonArray rect(const QRect &r)
{
    return {r.x(), r.y(), r.width(), r.height()};
}

QString text(std::string_view s)
{
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

// The attempts whose verdict stands for every later one.
constexpr int LastVerdictAttempts = 4;

QJsonObject words()
{
    QJsonArray right, left, verdicts;
    for (int v = 1; v <= Hunt::HintVariantCount; ++v) {
        right.append(text(Hunt::HintWordFor(Outcome::PrizeToRight, v)));
        left.append(text(Hunt::HintWordFor(Outcome::PrizeToLeft, v)));
    }
    for (int a = 1; a <= LastVerdictAttempts; ++a)
        verdicts.append(text(Hunt::VerdictFor(a)));

    // What the voice says of each pick, cover by cover.
    QJsonArray said;
    for (int n = 1; n <= Hunt::CoverCount; ++n) {
        QJsonArray saidRight, saidLeft, saidFound;
        for (int v = 1; v <= Hunt::HintVariantCount; ++v) {
            saidRight.append(QString::fromStdString(
                SpokenWords(n, Outcome::PrizeToRight, std::string(Hunt::HintWordFor(Outcome::PrizeToRight, v)), {})));
            saidLeft.append(QString::fromStdString(
                SpokenWords(n, Outcome::PrizeToLeft, std::string(Hunt::HintWordFor(Outcome::PrizeToLeft, v)), {})));
        }
        for (int a = 1; a <= LastVerdictAttempts; ++a)
            saidFound.append(QString::fromStdString(
                SpokenWords(n, Outcome::Found, {}, std::string(Hunt::VerdictFor(a)))));
        said.append(QJsonObject{{"right", saidRight}, {"left", saidLeft}, {"found", saidFound}});
    }
    return {{"hints_right", right}, {"hints_left", left}, {"verdicts", verdicts}, {"said", said}};
}

QJsonObject window(const BoardWindow &board)
{
    QJsonArray covers;
    for (int n = 1; n <= BoardWindow::CoverCount; ++n)
        covers.append(rect(board.Cover(n)->geometry()));
    return {
        {"size", QJsonArray{board.width(), board.height()}},
        {"covers", covers},
        {"prova_ancora", rect(board.Command10()->geometry())},
        {"speaker", rect(board.Speaker()->geometry())},
        {"bird", rect(board.Layout().Pixels(BoardWindow::BirdPlace))},
        {"hint_left", rect(board.Text1()->geometry())},
        {"verdict", rect(board.Text2()->geometry())},
        {"hint_right", rect(board.Text3()->geometry())},
        {"hint_left_description", board.Text1()->accessibleName()},
        {"verdict_description", board.Text2()->accessibleName()},
        {"hint_right_description", board.Text3()->accessibleName()},
    };
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FILE\n", argv[0]);
        return 2;
    }
    QApplication app(argc, argv);
    BoardWindow board;
    const QJsonObject facts{
        {"cover_count", Hunt::CoverCount},
        {"show_result_seconds", PickTiming::ShowResultSeconds},
        {"covers_back_seconds", PickTiming::CoversBackSeconds},
        {"pick_seconds", PickTiming::PickSeconds},
        {"words", words()},
        {"window", window(board)},
    };
    QFile file(QString::fromLocal8Bit(argv[1]));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)
        || file.write(QJsonDocument(facts).toJson()) < 0 || !file.flush()) {
        std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[1]);
        return 1;
    }
    return 0;
}
