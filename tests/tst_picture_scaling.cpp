/*
 * Checks ScaleSmoothly against averages worked out by hand on tiny indexed images, against Qt's
 * smooth scaling on built-in pictures, and for exact equality with Qt when the target is larger.
 * Qt Test runs each function ending in _data first, then its partner once per row. Shrunk results
 * are compared as premultiplied ARGB, where a fully transparent pixel has no colour left to
 * differ.
 */
#include "gif_picture.h"
#include "picture_scaling.h"

#include <QFile>
#include <QTest>

namespace {

// The first row sets the width, so there must be at least one row and none may be shorter than the
// first. Entries are indexes into colours, which is what setPixel takes for an Indexed8 image.
QImage indexed(const QList<QList<int>> &rows, const QList<QRgb> &colours)
{
    QImage image(int(rows[0].size()), int(rows.size()), QImage::Format_Indexed8);
    image.setColorTable(colours);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, uint(rows[y][x]));
    }
    return image;
}

// Gives a null image when the resource cannot be opened.
QImage builtIn(const QString &name)
{
    QFile file(QStringLiteral(":/pictures/") + name);
    return file.open(QIODevice::ReadOnly) ? DecodeGif(file.readAll()) : QImage();
}

} // namespace

class TestPictureScaling : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void averagesWhatEachPixelCovers_data();
    void averagesWhatEachPixelCovers();
    void matchesQtOnThePictures_data();
    void matchesQtOnThePictures();
    void growingIsLeftToQt();
};

void TestPictureScaling::averagesWhatEachPixelCovers_data()
{
    QTest::addColumn<QImage>("picture");
    QTest::addColumn<QSize>("target");
    QTest::addColumn<QList<QRgb>>("expected"); // premultiplied, row by row

    // A transparent colour whose hidden colour is magenta: none of it may show.
    const QList<QRgb> colours{qRgba(255, 0, 255, 0), qRgb(255, 0, 0), qRgb(0, 0, 255), qRgb(255, 255, 255),
                              qRgb(0, 0, 0)};
    // Each target pixel covers a 2 by 2 block. The left block has two opaque and two clear pixels,
    // so alpha is 510 / 4 = 127.5, rounded to 128, and premultiplied red comes out the same.
    QTest::newRow("half transparent, half red; all blue")
        << indexed({{1, 0, 2, 2}, {1, 0, 2, 2}}, colours) << QSize(2, 1)
        << QList<QRgb>{qRgba(128, 0, 0, 128), qRgb(0, 0, 255)};
    // Each target pixel covers 1.5 source pixels, one white and half of the black one: (255 + 0.5
    // * 0) / 1.5 = 170.
    QTest::newRow("three to two: the middle pixel is shared")
        << indexed({{3, 4, 3}}, colours) << QSize(2, 1)
        << QList<QRgb>{qRgb(170, 170, 170), qRgb(170, 170, 170)};
    QTest::newRow("rows too: three to two")
        << indexed({{3}, {4}, {3}}, colours) << QSize(1, 2)
        << QList<QRgb>{qRgb(170, 170, 170), qRgb(170, 170, 170)};
    QTest::newRow("same size")
        << indexed({{1, 2}}, colours) << QSize(2, 1) << QList<QRgb>{qRgb(255, 0, 0), qRgb(0, 0, 255)};
}

void TestPictureScaling::averagesWhatEachPixelCovers()
{
    QFETCH(QImage, picture);
    QFETCH(QSize, target);
    QFETCH(QList<QRgb>, expected);

    // In this format pixel() returns the stored premultiplied value, so it compares directly with
    // the expected column.
    const QImage scaled = ScaleSmoothly(picture, target).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QCOMPARE(scaled.size(), target);
    QList<QRgb> pixels;
    for (int y = 0; y < scaled.height(); ++y) {
        for (int x = 0; x < scaled.width(); ++x)
            pixels << scaled.pixel(x, y);
    }
    QCOMPARE(pixels, expected);
}

void TestPictureScaling::matchesQtOnThePictures_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QSize>("target");
    // Their places on screen, at a scale of 1 and 2.
    QTest::newRow("searcher") << "searcher.gif" << QSize(97, 121);
    QTest::newRow("searcher, 2x") << "searcher.gif" << QSize(194, 242);
    QTest::newRow("searcher holding the prize") << "searcher-prize.gif" << QSize(97, 121);
    QTest::newRow("bird right") << "bird-right.gif" << QSize(97, 65);
    QTest::newRow("bird left, 2x") << "bird-left.gif" << QSize(194, 130);
    QTest::newRow("prize") << "prize.gif" << QSize(41, 41);
}

// Qt's own smooth scaling of the same picture is the reference: the two may
// round a channel differently by one, never more.
void TestPictureScaling::matchesQtOnThePictures()
{
    QFETCH(QString, file);
    QFETCH(QSize, target);

    const QImage picture = builtIn(file);
    QVERIFY(!picture.isNull());
    const QImage ours = ScaleSmoothly(picture, target).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage qts = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied)
                           .scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // The loops below run over target, so a smaller result would be read out of bounds.
    QCOMPARE(ours.size(), target);

    double total = 0;
    int worst = 0;
    for (int y = 0; y < target.height(); ++y) {
        for (int x = 0; x < target.width(); ++x) {
            const QRgb a = ours.pixel(x, y), b = qts.pixel(x, y);
            for (int d : {qRed(a) - qRed(b), qGreen(a) - qGreen(b), qBlue(a) - qBlue(b), qAlpha(a) - qAlpha(b)}) {
                total += std::abs(d);
                worst = std::max(worst, std::abs(d));
            }
        }
    }
    // Four channels per pixel make 6724 values at 41 by 41. Once worst is at most 1, total counts
    // the channels that differ, so a mean below 0.5 allows fewer than 3362 of them.
    const double mean = total / (4.0 * target.width() * target.height());
    qInfo("%s at %dx%d: mean difference %.2f, worst %d", qPrintable(file), target.width(), target.height(),
          mean, worst);
    QVERIFY2(worst <= 1, qPrintable(QString::number(worst)));
    QVERIFY2(mean < 0.5, qPrintable(QString::number(mean)));
}

void TestPictureScaling::growingIsLeftToQt()
{
    const QImage prize = builtIn("prize.gif");
    const QSize bigger(200, 190);
    // Compared as returned, without conversion, so a different pixel format fails too.
    QCOMPARE(ScaleSmoothly(prize, bigger), prize.scaled(bigger, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
}

QTEST_MAIN(TestPictureScaling)
#include "tst_picture_scaling.moc"
