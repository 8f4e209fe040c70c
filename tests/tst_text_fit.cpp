#include "board_fixture.h"

#include <QFontInfo>
#include <QFontMetricsF>
#include <QImage>

// Every hint and verdict must show whole inside its box's frame, in the face
// the system really has: EB Garamond, which the boxes were sized for, or the
// serif face that stands in for it where EB Garamond is missing. The test
// runs once for each face; TEXT_FIT_FACE names the stand-in to force.
class TestTextFit : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void everyWordShowsWholeInItsBox_data();
    void everyWordShowsWholeInItsBox();
    void shortWordAfterLongOneIsFullSizeAgain();

private:
    QString m_face;
};

namespace {

// Whether the ink of `text` in `font`, centred by its advance as the label
// lays it out, keeps the box's clearance from the frame on both sides.
bool inkFits(const QFont &font, const QString &text, const TextBox *box)
{
    const QFontMetricsF metrics(font, box);
    const qreal room = box->contentsRect().width();
    const qreal start = (room - metrics.horizontalAdvance(text)) / 2;
    const QRectF ink = metrics.boundingRect(text);
    return start + ink.left() >= TextBox::InkClearancePx
        && start + ink.right() <= room - TextBox::InkClearancePx;
}

// The first and last pixel columns inside the frame. The label clips its
// text there, so a word too wide shows cut off, with ink on these columns.
QList<QRgb> edgeColumns(const TextBox *box, const QImage &image)
{
    QList<QRgb> pixels;
    const QRect inside = box->contentsRect();
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        pixels << image.pixel(inside.left(), y) << image.pixel(inside.right(), y);
    return pixels;
}

// How wide the dark ink inside the frame is, in pixels of the box.
qreal inkWidth(const TextBox *box, const QImage &image)
{
    const qreal ratio = image.devicePixelRatio();
    const QRect inside = box->contentsRect();
    int left = image.width(), right = -1;
    for (int y = int(inside.top() * ratio); y < int((inside.bottom() + 1) * ratio); ++y) {
        for (int x = int(inside.left() * ratio); x < int((inside.right() + 1) * ratio); ++x) {
            if (qGray(image.pixel(x, y)) < 128) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
        }
    }
    return right < left ? 0 : (right - left + 1) / ratio;
}

} // namespace

void TestTextFit::initTestCase()
{
    PrepareApplicationLook();
    m_face = qEnvironmentVariable("TEXT_FIT_FACE", QStringLiteral("EB Garamond"));
    if (m_face != QLatin1String("EB Garamond")) {
        // As on a machine without EB Garamond: the boxes' "Garamond" is
        // served by another face.
        QFont::removeSubstitutions(QStringLiteral("Garamond"));
        QFont::insertSubstitution(QStringLiteral("Garamond"), m_face);
    }
    // Without the face really in use, the test would prove nothing about it.
    const QFontInfo used(QFont(QStringLiteral("Garamond"), 12, QFont::Bold));
    QVERIFY2(used.family() == m_face,
             qPrintable(QStringLiteral("the boxes' face is %1, not %2 (is it installed?)")
                            .arg(used.family(), m_face)));
}

void TestTextFit::everyWordShowsWholeInItsBox_data()
{
    QTest::addColumn<QList<int>>("picks"); // the prize is under 5
    QTest::addColumn<int>("hintVariant");  // drawn for the last pick's miss
    QTest::addColumn<QString>("box");
    QTest::addColumn<qreal>("nominalPoints");
    QTest::addColumn<QString>("word");

    // Every word of the rules' tables, as the rules have it.
    const auto word = [](std::string_view text) { return QString::fromUtf8(text.data(), qsizetype(text.size())); };
    for (int variant = 1; variant <= Hunt::HintVariantCount; ++variant) {
        const QString right = word(Hunt::HintWordFor(Outcome::PrizeToRight, variant));
        const QString left = word(Hunt::HintWordFor(Outcome::PrizeToLeft, variant));
        QTest::addRow("Text3 %s", qPrintable(right)) << QList<int>{1} << variant << "Text3" << 12.0 << right;
        QTest::addRow("Text1 %s", qPrintable(left)) << QList<int>{9} << variant << "Text1" << 12.0 << left;
    }
    // A find on the first, a middle and a late attempt: each verdict there is.
    for (const QList<int> &picks : {QList<int>{5}, QList<int>{1, 5}, QList<int>{1, 2, 3, 5}}) {
        const QString verdict = word(Hunt::VerdictFor(int(picks.size())));
        QTest::addRow("Text2 %s", qPrintable(verdict)) << picks << 1 << "Text2" << 14.25 << verdict;
    }
}

// Played as a child would, so the word reaches the box the way the game puts
// it there, and looked at while it shows.
void TestTextFit::everyWordShowsWholeInItsBox()
{
    QFETCH(QList<int>, picks);
    QFETCH(int, hintVariant);
    QFETCH(QString, box);
    QFETCH(qreal, nominalPoints);
    QFETCH(QString, word);

    Board board(5);
    auto *const shown = board.window.findChild<TextBox *>(box);
    QVERIFY(shown);
    const QList<QRgb> bareEdges = edgeColumns(shown, shown->grab().toImage());

    QString seenText;
    QFont seenFont;
    QImage seenImage;
    for (qsizetype i = 0; i < picks.size(); ++i) {
        const bool last = i == picks.size() - 1;
        if (last && picks[i] != 5)
            board.random.PushHint(hintVariant);
        // A hint shows for the first two seconds of its pick; a verdict stays.
        board.runtime.At(board.runtime.now + 0.5, [&] {
            seenText = shown->Text();
            seenFont = shown->font();
            seenImage = shown->grab().toImage();
        });
        board.pick(picks[i]);
    }
    QCOMPARE(seenText, word);

    const QFontInfo used(seenFont);
    QCOMPARE(used.family(), m_face);
    QVERIFY(used.bold());

    const qreal points = seenFont.pointSizeF();
    const qreal room = shown->contentsRect().width();
    qInfo("%s in %s: %.2f pt, %.1f px of ink in %.0f px", qPrintable(word), qPrintable(m_face), points,
          QFontMetricsF(seenFont, shown).boundingRect(word).width(), room);

    QVERIFY2(edgeColumns(shown, seenImage) == bareEdges, "the word touches the frame or is cut off");
    // What is drawn is the word in that face at that size: its ink on
    // screen is as wide as the face's measure of it.
    const qreal drawnInk = inkWidth(shown, seenImage);
    const qreal measuredInk = QFontMetricsF(seenFont, shown).boundingRect(word).width();
    QVERIFY2(qAbs(drawnInk - measuredInk) <= 3,
             qPrintable(QStringLiteral("%1 px of ink drawn, %2 px in the box's face").arg(drawnInk).arg(measuredInk)));
    QVERIFY2(inkFits(seenFont, word, shown), "the word's ink reaches the frame");
    QFont nominal = seenFont;
    nominal.setPointSizeF(nominalPoints);
    if (inkFits(nominal, word, shown)) {
        QCOMPARE(points, nominalPoints);
    } else {
        // Smaller, but only by as much as it takes.
        QVERIFY(points < nominalPoints);
        QFont oneStepLarger = seenFont;
        oneStepLarger.setPointSizeF(points + TextBox::ShrinkStepPoints);
        QVERIFY2(!inkFits(oneStepLarger, word, shown), "shrunk further than needed");
    }
}

// A box shrinks a long word and must not keep the smaller size for the next,
// short one.
void TestTextFit::shortWordAfterLongOneIsFullSizeAgain()
{
    QWidget parent;
    auto *box = new TextBox(&parent);
    QFont font(QStringLiteral("Garamond"));
    font.setBold(true);
    font.setPointSizeF(12);
    box->setFont(font);
    box->setGeometry(0, 0, 80, 33); // far narrower than "PIU' PICCOLO" at 12 pt

    box->SetText(QStringLiteral("PIU' PICCOLO"));
    QVERIFY(box->font().pointSizeF() < 12);
    QVERIFY(inkFits(box->font(), box->Text(), box));

    box->SetText(QStringLiteral("DI"));
    QCOMPARE(box->font().pointSizeF(), 12.0);
    box->SetText(QString());
    QCOMPARE(box->font().pointSizeF(), 12.0);

    // A font set later is the new full size, and fitted at once.
    box->SetText(QStringLiteral("PIU' PICCOLO"));
    font.setPointSizeF(10);
    box->setFont(font);
    QVERIFY(box->font().pointSizeF() < 10);
    QVERIFY(inkFits(box->font(), box->Text(), box));
}

QTEST_MAIN(TestTextFit)
#include "tst_text_fit.moc"
