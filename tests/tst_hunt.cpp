/*
 * Checks the rules of Hunt without a window: where the prize lies, what a pick is told and how the
 * number of attempts is graded. A ScriptedSource stands in for chance and hands out prepared draws
 * in order, so a script has to follow the order in which Hunt asks: one draw in StartHunt, then
 * one in Judge for a miss and none for a find. RegisterPick comes before Judge, which judges the
 * pick last registered. The last two tests turn to EngineRandomSource for its range and its
 * repeatability.
 */
#include "hunt.h"
#include "random_source.h"
#include "scripted_source.h"

#include <QTest>

#include <cmath>
#include <set>
#include <string>

namespace {

// These sets tell only which side a word belongs to. Which variant gives which word is pinned by
// hintWordTable, so a changed word has to be changed in both places.
const std::set<std::string> rightWords{"A DESTRA", "DOPO", "DI PIU'", "MAGGIORE", "PIU' GRANDE"};
const std::set<std::string> leftWords{"A SINISTRA", "PRIMA", "DI MENO", "MINORE", "PIU' PICCOLO"};

// The largest float below 1: the most a draw can be.
const float justUnderOne = std::nextafter(1.0f, 0.0f);

} // namespace

// Lets an Outcome travel through QVariant, which addColumn and QFETCH use to carry table values.
// It has to stand outside any namespace and before the first use.
Q_DECLARE_METATYPE(Outcome)

class TestHunt : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test pairs slots by name: the one ending in _data fills a table, and its partner then
    // runs once for each row.
    void judgesPickAgainstPrize_data();
    void judgesPickAgainstPrize();
    void hintWordTable_data();
    void hintWordTable();
    void verdictGradesAttempts_data();
    void verdictGradesAttempts();
    void extremeDrawsReachBothEndCovers_data();
    void extremeDrawsReachBothEndCovers();
    void drawsOnlyForPrizeAndMisses();
    void missAfterFindKeepsVerdict();
    void startHuntAfterFindClearsTexts();
    void realSourceStaysBelowOneAndReachesEveryCover();
    void sameSeedSameHunts();
};

// The rows cover both ends of the board, neighbours one cover apart and the longest distance,
// where a comparison turned round or off by one would show.
void TestHunt::judgesPickAgainstPrize_data()
{
    QTest::addColumn<int>("prize");
    QTest::addColumn<int>("pick");
    QTest::addColumn<Outcome>("outcome");

    QTest::newRow("prize 7, pick 3: right") << 7 << 3 << Outcome::PrizeToRight;
    QTest::newRow("prize 1, pick 5: left") << 1 << 5 << Outcome::PrizeToLeft;
    QTest::newRow("prize 9, pick 8: right") << 9 << 8 << Outcome::PrizeToRight;
    QTest::newRow("prize 2, pick 1: right by one") << 2 << 1 << Outcome::PrizeToRight;
    QTest::newRow("prize 1, pick 9: far left") << 1 << 9 << Outcome::PrizeToLeft;
    QTest::newRow("prize 9, pick 1: far right") << 9 << 1 << Outcome::PrizeToRight;
    QTest::newRow("prize 5, pick 5: found") << 5 << 5 << Outcome::Found;
    QTest::newRow("prize 1, pick 1: found") << 1 << 1 << Outcome::Found;
    QTest::newRow("prize 9, pick 9: found") << 9 << 9 << Outcome::Found;
}

void TestHunt::judgesPickAgainstPrize()
{
    QFETCH(int, prize);
    QFETCH(int, pick);
    QFETCH(Outcome, outcome);

    // Every hint variant, so each of the five words of a side turns up.
    for (int variant = 1; variant <= Hunt::HintVariantCount; ++variant) {
        // The second draw is used only when the pick misses. In the rows that find the prize it
        // stays in the script, as Judge then draws nothing.
        ScriptedSource source({ScriptedSource::Prize(prize), ScriptedSource::Hint(variant)});
        Hunt hunt(source);
        hunt.StartHunt();
        QCOMPARE(hunt.PrizeSlot(), prize);
        hunt.RegisterPick(pick);
        QCOMPARE(hunt.PickedSlot(), pick);
        QCOMPARE(hunt.Judge(), outcome);

        // A pick gives either a hint or a verdict. After a miss the verdict is still empty, and
        // after a find on the first pick the hint word is empty.
        switch (outcome) {
        case Outcome::Found:
            QVERIFY(hunt.HintWord().empty());
            QCOMPARE(hunt.VerdictText(), std::string("CHE FORTUNA!!"));
            break;
        case Outcome::PrizeToRight:
            QVERIFY2(rightWords.count(hunt.HintWord()), hunt.HintWord().c_str());
            QVERIFY(hunt.VerdictText().empty());
            QCOMPARE(hunt.HintVariant(), variant);
            break;
        case Outcome::PrizeToLeft:
            QVERIFY2(leftWords.count(hunt.HintWord()), hunt.HintWord().c_str());
            QVERIFY(hunt.VerdictText().empty());
            QCOMPARE(hunt.HintVariant(), variant);
            break;
        }
    }
}

void TestHunt::hintWordTable_data()
{
    QTest::addColumn<int>("variant");
    QTest::addColumn<QString>("toRight");
    QTest::addColumn<QString>("toLeft");

    QTest::newRow("variant 1") << 1 << "A DESTRA" << "A SINISTRA";
    QTest::newRow("variant 2") << 2 << "DOPO" << "PRIMA";
    QTest::newRow("variant 3") << 3 << "DI PIU'" << "DI MENO";
    QTest::newRow("variant 4") << 4 << "MAGGIORE" << "MINORE";
    QTest::newRow("variant 5") << 5 << "PIU' GRANDE" << "PIU' PICCOLO";
}

void TestHunt::hintWordTable()
{
    QFETCH(int, variant);
    QFETCH(QString, toRight);
    QFETCH(QString, toLeft);

    // Prize under 5; a pick of 2 misses to the left of it, a pick of 8 to the right.
    const float draw = ScriptedSource::Hint(variant);
    // One draw for the prize and one for each of the two misses. Both misses get the same variant,
    // so the two words of one table row are compared within a single hunt.
    ScriptedSource source({ScriptedSource::Prize(5), draw, draw});
    Hunt hunt(source);
    hunt.StartHunt();
    hunt.RegisterPick(2);
    QCOMPARE(hunt.Judge(), Outcome::PrizeToRight);
    QCOMPARE(QString::fromStdString(hunt.HintWord()), toRight);
    hunt.RegisterPick(8);
    QCOMPARE(hunt.Judge(), Outcome::PrizeToLeft);
    QCOMPARE(QString::fromStdString(hunt.HintWord()), toLeft);
}

// The rows sit on both sides of each change of grade: 1 against 2, and 3 against 4.
void TestHunt::verdictGradesAttempts_data()
{
    QTest::addColumn<int>("attempts");
    QTest::addColumn<QString>("verdict");

    QTest::newRow("1: first pick") << 1 << "CHE FORTUNA!!";
    QTest::newRow("2") << 2 << "BRAVO!!";
    QTest::newRow("3: last bravo") << 3 << "BRAVO!!";
    QTest::newRow("4: first too many") << 4 << "TROPPI TENTATIVI!!";
    QTest::newRow("9: every cover") << 9 << "TROPPI TENTATIVI!!";
}

void TestHunt::verdictGradesAttempts()
{
    QFETCH(int, attempts);
    QFETCH(QString, verdict);

    // Prize under 9, the covers picked from the left: the find is pick number `attempts`.
    ScriptedSource source({ScriptedSource::Prize(9), 0.0f});
    Hunt hunt(source);
    hunt.StartHunt();
    // With 4 attempts the picks are 6, 7, 8 and 9: three misses, then the find. With 1 attempt the
    // loop starts at 9 and finds at once.
    for (int pick = 10 - attempts; pick <= 9; ++pick) {
        hunt.RegisterPick(pick);
        hunt.Judge();
    }
    QCOMPARE(hunt.Attempts(), attempts);
    QCOMPARE(QString::fromStdString(hunt.VerdictText()), verdict);
    // The misses before the find each left a hint word, so this also shows that a find clears it.
    QVERIFY(hunt.HintWord().empty());
}

void TestHunt::extremeDrawsReachBothEndCovers_data()
{
    QTest::addColumn<float>("draw");
    QTest::addColumn<int>("prize");
    QTest::addColumn<int>("variant");

    QTest::newRow("always 0") << 0.0f << 1 << 1;
    QTest::newRow("always just under 1") << justUnderOne << 9 << 5;
}

void TestHunt::extremeDrawsReachBothEndCovers()
{
    QFETCH(float, draw);
    QFETCH(int, prize);
    QFETCH(int, variant);

    // With an empty script, the second argument answers every draw, for the prize and the hint
    // alike.
    ScriptedSource source({}, draw);
    Hunt hunt(source);
    hunt.StartHunt();
    QCOMPARE(hunt.PrizeSlot(), prize);
    // The pick has to miss, since a find draws no variant. Cover 9 misses a prize under 1, and
    // cover 1 misses a prize under 9.
    const int miss = prize == 1 ? 9 : 1;
    hunt.RegisterPick(miss);
    hunt.Judge();
    QCOMPARE(hunt.HintVariant(), variant);
}

void TestHunt::drawsOnlyForPrizeAndMisses()
{
    ScriptedSource source({ScriptedSource::Prize(4), 0.0f});
    Hunt hunt(source);

    hunt.StartHunt();
    // The counts fix the order of draws that the other scripts rely on. An extra draw anywhere
    // would shift every later prize and hint.
    QCOMPARE(source.drawCount, 1);
    hunt.RegisterPick(2);
    QCOMPARE(source.drawCount, 1);
    hunt.Judge(); // miss
    QCOMPARE(source.drawCount, 2);
    hunt.RegisterPick(7);
    hunt.Judge(); // miss
    QCOMPARE(source.drawCount, 3);
    hunt.RegisterPick(4);
    // Taken before Judge, to show that a find leaves the variant of the last miss as it was.
    const int variantBefore = hunt.HintVariant();
    QCOMPARE(hunt.Judge(), Outcome::Found);
    QCOMPARE(source.drawCount, 3);
    QCOMPARE(hunt.HintVariant(), variantBefore);
}

// The board may let picks reach a hunt whose prize was found: the verdict must
// still stand while the miss gets its hint word.
void TestHunt::missAfterFindKeepsVerdict()
{
    // Hint(1) goes to the pick of 2. The find takes no draw, so Hint(3) is left for the pick of 9,
    // whose word to the left is DI MENO.
    ScriptedSource source({ScriptedSource::Prize(6), ScriptedSource::Hint(1), ScriptedSource::Hint(3)});
    Hunt hunt(source);
    hunt.StartHunt();
    hunt.RegisterPick(2);
    hunt.Judge();
    hunt.RegisterPick(6);
    QCOMPARE(hunt.Judge(), Outcome::Found);
    QCOMPARE(hunt.VerdictText(), std::string("BRAVO!!"));

    hunt.RegisterPick(9);
    QCOMPARE(hunt.Judge(), Outcome::PrizeToLeft);
    QCOMPARE(hunt.VerdictText(), std::string("BRAVO!!"));
    QCOMPARE(hunt.HintWord(), std::string("DI MENO"));
    QCOMPARE(hunt.Attempts(), 3);
}

void TestHunt::startHuntAfterFindClearsTexts()
{
    // The third draw is the second hunt's prize: the miss uses 0.0f and the find uses nothing.
    ScriptedSource source({ScriptedSource::Prize(3), 0.0f, ScriptedSource::Prize(8)});
    Hunt hunt(source);
    hunt.StartHunt();
    hunt.RegisterPick(1);
    hunt.Judge();
    QVERIFY(!hunt.HintWord().empty());
    hunt.RegisterPick(3);
    hunt.Judge();
    QVERIFY(!hunt.VerdictText().empty());

    hunt.StartHunt();
    QVERIFY(hunt.VerdictText().empty());
    QVERIFY(hunt.HintWord().empty());
    QCOMPARE(hunt.Attempts(), 0);
    QCOMPARE(hunt.PrizeSlot(), 8);
}

void TestHunt::realSourceStaysBelowOneAndReachesEveryCover()
{
    EngineRandomSource source;
    // A fixed seed makes the run repeatable, so a failure here can be reproduced.
    source.SeedFromTimeOfDay(43200.5f);
    std::set<int> covers;
    for (int i = 0; i < 200000; ++i) {
        const float r = source.Draw();
        QVERIFY2(r >= 0.0f && r < 1.0f, qPrintable(QString::number(double(r), 'g', 10)));
        // The product is exact in double. A draw just under 1 gives a little less than 9, which
        // floors to 8 and lands on cover 9; a draw of 0 lands on cover 1.
        covers.insert(int(std::floor(double(r) * 9)) + 1);
    }
    QCOMPARE(covers, (std::set<int>{1, 2, 3, 4, 5, 6, 7, 8, 9}));

    // The top of the range still lands on the last cover, never on a tenth.
    ScriptedSource top({}, justUnderOne);
    for (int k = 1; k <= 9; ++k)
        QCOMPARE(DrawFrom1To(top, k), k);
}

void TestHunt::sameSeedSameHunts()
{
    EngineRandomSource a, b, c;
    a.SeedFromTimeOfDay(3600.25f);
    b.SeedFromTimeOfDay(3600.25f);
    c.SeedFromTimeOfDay(3601.25f);
    // One differing draw among the 16 is enough, since two different seeds may still agree on
    // single draws.
    bool differs = false;
    for (int i = 0; i < 16; ++i) {
        const float ra = a.Draw();
        QCOMPARE(ra, b.Draw());
        differs = differs || ra != c.Draw();
    }
    QVERIFY(differs);
}

// No application object is created, as nothing here needs an event loop. The moc file is included
// below because the Q_OBJECT class is defined in this source file.
QTEST_APPLESS_MAIN(TestHunt)
#include "tst_hunt.moc"
