#include "board_fixture.h"
#include "gif_picture.h"

#include <QAccessible>
#include <QApplication>
#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <QLabel>
#include <QScreen>

namespace {

// What the block structure of a GIF says about itself, kept apart from DecodeGif so that a
// decoding mistake cannot hide in the expected values.
struct GifForm
{
    QByteArray signature;
    int width = 0, height = 0;
    int globalColours = 0; // entries in the global colour table, 0 without one
    // Counts image descriptors; it becomes -1 when the walk meets a byte that starts no known
    // block, so a comparison with 1 fails for damaged files too.
    int frames = 0;
    bool interlaced = false;
    // Stays -1 when no graphic control extension names a transparent colour; with several, the
    // last one wins.
    int transparentIndex = -1;
};

// Walks the blocks of a GIF file without decoding the pixels.
GifForm readGifForm(const QByteArray &bytes)
{
    GifForm form;
    // Reading past the end gives -1 instead of touching memory outside the array, so a truncated
    // file cannot crash the walk. The quint8 step keeps bytes of 0x80 and above from turning
    // negative.
    const auto u8 = [&](qsizetype at) { return at < bytes.size() ? int(quint8(bytes[at])) : -1; };
    // GIF stores its 16-bit numbers low byte first: the bytes 0x92 0x00 give 146.
    const auto u16 = [&](qsizetype at) { return u8(at) | (u8(at + 1) << 8); };
    form.signature = bytes.left(6);
    form.width = u16(6);
    form.height = u16(8);
    const int flags = u8(10);
    // The top bit says a global colour table follows, and the low three bits give its size as a
    // power of two: 7 gives 2 << 7 = 256 entries.
    if (flags & 0x80)
        form.globalColours = 2 << (flags & 7);
    // The signature takes 6 bytes and the screen descriptor 7, then come three bytes for each
    // colour. With 256 colours the first block starts at 13 + 768 = 781.
    qsizetype at = 13 + 3 * form.globalColours;
    // Data comes in runs, each led by its length, and a length of 0 ends them. The step is the
    // length plus one for the length byte itself; the last increment passes the closing 0, so the
    // walk lands on the next block's first byte.
    const auto skipSubBlocks = [&] {
        while (at < bytes.size() && u8(at) > 0)
            at += u8(at) + 1;
        ++at;
    };
    while (at < bytes.size()) {
        const int block = u8(at++);
        // 0x3b is the trailer that ends a GIF; whatever follows it is not looked at.
        if (block == 0x3b)
            break;
        if (block == 0x21) {
            const int label = u8(at++);
            // Here `at` is on the extension's length byte, so the flags are one further on and the
            // transparent index four further on. Bit 0 of the flags says whether that index
            // counts. `at` itself must not move, since skipSubBlocks needs to start from the
            // length byte.
            if (label == 0xf9 && (u8(at + 1) & 1))
                form.transparentIndex = u8(at + 4);
            skipSubBlocks();
        } else if (block == 0x2c) {
            ++form.frames;
            // The frame's position and size fill the eight bytes after the 0x2c, which puts its
            // flags at offset 8: 0x40 marks interlacing, 0x80 a colour table of its own.
            const int frameFlags = u8(at + 8);
            form.interlaced = form.interlaced || (frameFlags & 0x40);
            at += 9;
            // A frame's own colour table lies between its descriptor and its pixel data; unless it
            // is stepped over, colour bytes would be read as block lengths.
            if (frameFlags & 0x80)
                at += 3 * (2 << (frameFlags & 7));
            ++at; // LZW minimum code size
            skipSubBlocks();
        } else {
            form.frames = -1; // damaged
            break;
        }
    }
    return form;
}

// A file that cannot be opened gives an empty array, which gifForm rejects before it looks at
// anything else.
QByteArray resourceBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Takes twips, at 15 to the pixel. The division drops any remainder, but the measures used here
// are all multiples of 15: a cover 735 twips wide is 49 pixels.
QRect pixels(int left, int top, int width, int height)
{
    return QRect(left / 15, top / 15, width / 15, height / 15);
}

} // namespace

class TestBoardWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void widgetsStartAsLaidOut_data();
    void widgetsStartAsLaidOut();
    void captionAndFixedClientArea();
    void buttonsAndTextBoxesLieAboveImages();
    void coverFacesKeepTheirColour_data();
    void coverFacesKeepTheirColour();
    void coverDigitsAreInTheNearestFace();
    void creditLineIsDrawnOnceTheFirstFrameIs();
    void textBoxesTakeNoFocusAndReadDark();
    void tabGoesThroughCoversThenProvaAncora();
    void gifForm_data();
    void gifForm();
    void gifDecodesLikeQtsReader();
    void damagedGifIsRefused_data();
    void damagedGifIsRefused();
    void storesHoldTheirPictures();
    void aStoresPictureIsMadeOnceWhereverItShows();
    void searcherAtCoverNineIsCutOffByTheEdge();
    void picturesStaySharpOnScaledScreens();
};

// Qt Test runs this once before the first test, so the look is set before any Board is built and
// its pixels compared.
void TestBoardWindow::initTestCase()
{
    PrepareApplicationLook();
}

void TestBoardWindow::widgetsStartAsLaidOut_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("rect"); // pixels; a null rect: placed when shown
    QTest::addColumn<bool>("visible");
    QTest::addColumn<bool>("enabled");

    for (int n = 1; n <= 9; ++n) {
        // Covers stand 840 twips, or 56 pixels, apart: cover 1 starts at 120 twips (8 pixels) and
        // cover 9 at 6840 (456 pixels). Each slot shares its cover's top left corner but is
        // smaller, 41 pixels against 49, so the cover hides it whole.
        const int left = 120 + 840 * (n - 1);
        QTest::addRow("Command%d", n) << QStringLiteral("Command%1").arg(n)
                                      << pixels(left, 2400, 735, 735) << true << true;
        QTest::addRow("Image%d", n) << QStringLiteral("Image%1").arg(n)
                                    << pixels(left, 2400, 615, 615) << false << true;
    }
    QTest::newRow("Image16 searcher") << "Image16" << QRect() << false << true;
    QTest::newRow("Image17 bird") << "Image17" << pixels(3165, 360, 1455, 975) << true << true;
    QTest::newRow("Text1 left hint") << "Text1" << pixels(1200, 840, 1935, 495) << false << true;
    QTest::newRow("Text3 right hint") << "Text3" << pixels(4680, 840, 1935, 495) << false << true;
    QTest::newRow("Text2 verdict") << "Text2" << pixels(1920, 1440, 3615, 735) << false << true;
    QTest::newRow("Command10 Prova Ancora") << "Command10" << pixels(3045, 5160, 1695, 495) << false << true;
    QTest::newRow("Label1 credit") << "Label1" << pixels(120, 5280, 2655, 255) << true << true;
    // Given in pixels already, unlike the rows above, so it does not go through the helper.
    QTest::newRow("Speaker voice switch") << "Speaker" << QRect(474, 8, 36, 36) << true << true;
    for (const char *store : {"Image10", "Image11", "Image14", "Image15", "Image19", "Image20"})
        QTest::newRow(store) << store << QRect() << false << true;
}

void TestBoardWindow::widgetsStartAsLaidOut()
{
    QFETCH(QString, name);
    QFETCH(QRect, rect);
    QFETCH(bool, visible);
    QFETCH(bool, enabled);

    Board board;
    // Widgets are found by object name, so renaming one in the window breaks its row here.
    auto *widget = board.window.findChild<QWidget *>(name);
    QVERIFY(widget);
    // QRect() is null, which is how a row says that its widget has no starting place to check.
    if (!rect.isNull())
        QCOMPARE(widget->geometry(), rect);
    QCOMPARE(widget->isVisible(), visible);
    QCOMPARE(widget->isEnabled(), enabled);
    // Slots and sprites start with no picture, but for the slot where start-up
    // hid the prize; the stores hold theirs.
    const bool pictured = QStringList{"Image10", "Image14", "Image15", "Image19", "Image20"}.contains(name)
        || name == QStringLiteral("Image%1").arg(board.hunt().PrizeSlot());
    // The cast gives null for other kinds of widget, so one test body serves every row and checks
    // pictures only on image boxes.
    if (auto *image = qobject_cast<ImageBox *>(widget))
        QCOMPARE(image->Picture().isNull(), !pictured);
    if (auto *box = qobject_cast<TextBox *>(widget))
        QVERIFY(box->Text().isEmpty());
}

void TestBoardWindow::captionAndFixedClientArea()
{
    Board board;
    QCOMPARE(board.window.windowTitle(), QString::fromUtf8("Trova la Vilp(\u00e8 sotto uno dei numeri)"));
    QCOMPARE(board.window.size(), QSize(519, 387));
    // Equal minimum and maximum sizes are what keep the window from being resized by hand.
    QCOMPARE(board.window.minimumSize(), board.window.maximumSize());
    QCOMPARE(board.window.Image16()->size(), QSize(97, 121));
    QCOMPARE(board.window.Command10()->text(), QStringLiteral("Prova Ancora"));
    for (int n = 1; n <= 9; ++n)
        QCOMPARE(board.window.Cover(n)->text(), QString::number(n));
}

// A visible cover must hide its slot, and the searcher, which reaches down to
// "Prova Ancora", must never be drawn over it.
void TestBoardWindow::buttonsAndTextBoxesLieAboveImages()
{
    Board board;
    // Qt keeps sibling widgets in stacking order, the later ones drawn on top, so positions in
    // this list stand for depth.
    const QList<QWidget *> children = board.window.findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
    int lastImage = -1;
    int firstOther = int(children.size());
    for (int i = 0; i < children.size(); ++i) {
        if (qobject_cast<ImageBox *>(children[i]))
            lastImage = i;
        else if (qobject_cast<QAbstractButton *>(children[i]) || qobject_cast<TextBox *>(children[i]))
            firstOther = std::min(firstOther, i);
    }
    // Comparing the topmost image with the lowest button or text box covers every pair at once.
    QVERIFY2(lastImage < firstOther, "an image is stacked above a button or text box");

    // Seen on screen: the revealed slot under a visible cover stays hidden.
    const int prize = board.hunt().PrizeSlot();
    // The prize's slot is the one that holds a picture at the start, so it is the one that would
    // change the grab if it showed through. The grab with it shown must be taken before the lambda
    // below hides it again.
    board.window.Slot(prize)->show();
    const QImage grab = board.window.grab().toImage();
    const QImage clean = [&] {
        board.window.Slot(prize)->hide();
        return board.window.grab().toImage();
    }();
    QCOMPARE(grab, clean);
    QCOMPARE(board.window.childAt(board.window.Slot(prize)->geometry().center()),
             board.window.Cover(prize));
}

void TestBoardWindow::coverFacesKeepTheirColour_data()
{
    QTest::addColumn<int>("n");
    QTest::addColumn<QColor>("face");
    const QColor faces[] = {{255, 192, 192}, {255, 128, 128}, {255, 0, 0},
                            {192, 255, 192}, {128, 255, 128}, {0, 255, 0},
                            {192, 255, 255}, {128, 255, 255}, {0, 255, 255}};
    // The rows follow the covers in order, and the array counts from 0, so cover 1 takes faces[0].
    for (int n = 1; n <= 9; ++n)
        QTest::addRow("cover %d", n) << n << faces[n - 1];
}

void TestBoardWindow::coverFacesKeepTheirColour()
{
    QFETCH(int, n);
    QFETCH(QColor, face);

    Board board;
    CoverButton *cover = board.window.Cover(n);
    // Inside the border, clear of the digit.
    const QPoint probe = cover->geometry().topLeft() + QPoint(7, cover->height() / 2);
    // The comparison is exact, so the probe must land on plain face colour, with no smoothed edge
    // of the digit or border in it.
    QCOMPARE(board.window.grab().toImage().pixelColor(probe), face);

    // Focused it keeps its face; disabled too, so a child still knows it.
    cover->setFocus();
    QCOMPARE(board.window.grab().toImage().pixelColor(probe), face);
    cover->setEnabled(false);
    QCOMPARE(board.window.grab().toImage().pixelColor(probe), face);
}

// The covers ask for their face's stand-ins by name until the first frame
// is out: the face drawn must be the one Qt finds nearest to the face named,
// at its size and weight, before that frame and after it; where the face is
// installed, the covers have it once the first frame is out.
void TestBoardWindow::coverDigitsAreInTheNearestFace()
{
    const QFontInfo nearest(QFont(BoardWindow::CoverFace, 24, QFont::Bold));
    const bool installed = QFontDatabase::families().contains(BoardWindow::CoverFace, Qt::CaseInsensitive);
    const auto check = [&](const BoardWindow &window, const char *when) {
        for (int n = 1; n <= BoardWindow::CoverCount; ++n) {
            const QFontInfo drawn(window.Cover(n)->font());
            const QByteArray what = QByteArray(when) + ", cover " + QByteArray::number(n) + ": "
                + drawn.family().toUtf8() + " against " + nearest.family().toUtf8();
            QVERIFY2(drawn.family() == nearest.family(), what.constData());
            QCOMPARE(drawn.pixelSize(), nearest.pixelSize());
            QCOMPARE(drawn.bold(), true);
        }
    };

    if (!installed) {
        BoardWindow unshown;
        check(unshown, "before the first frame");
    }
    Board board;
    check(board.window, "after the first frame");
}

// The credit line is there and shown from the start, for assistive
// technology too, but drawn in the frame after the first: on screen once
// that first frame is out.
void TestBoardWindow::creditLineIsDrawnOnceTheFirstFrameIs()
{
    BoardWindow unshown;
    auto *label = unshown.findChild<QLabel *>(QStringLiteral("Label1"));
    QVERIFY(label);
    QVERIFY(!label->isHidden());
    QVERIFY(!label->updatesEnabled());

    Board board; // shown, and its first frame out
    label = board.window.findChild<QLabel *>(QStringLiteral("Label1"));
    QVERIFY(label->updatesEnabled());
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(label);
    QVERIFY(accessible);
    QCOMPARE(accessible->text(QAccessible::Name), QStringLiteral("Un gioco della squadra Vilp"));
    // The frame on screen, not a fresh rendering: dark text in the label's place.
    const auto darkPixels = [&] {
        const QImage frame = board.window.screen()->grabWindow(board.window.winId()).toImage();
        const QRect place = label->geometry();
        int dark = 0;
        for (int y = place.top(); y <= place.bottom(); ++y)
            for (int x = place.left(); x <= place.right(); ++x)
                dark += qGray(frame.pixel(x, y)) < 96;
        return dark;
    };
    QTRY_VERIFY2(darkPixels() > 50, "the credit line never reached the screen");
}

void TestBoardWindow::textBoxesTakeNoFocusAndReadDark()
{
    Board board;
    for (TextBox *box : {board.window.Text1(), board.window.Text2(), board.window.Text3()}) {
        QCOMPARE(box->focusPolicy(), Qt::NoFocus);
        // The boxes start empty and hidden, so each needs a word and a show() before a click or a
        // grab can tell anything.
        box->SetText(QStringLiteral("MAGGIORE"));
        box->show();
        // Puts the focus in a known place first; the click on the box must then leave it there.
        board.window.Cover(1)->setFocus();
        QTest::mouseClick(box, Qt::LeftButton);
        QCOMPARE(board.window.focusWidget(), board.window.Cover(1));
        // Nothing in it can be selected or edited, as assistive technology
        // sees it too.
        QAccessibleInterface *readBy = QAccessible::queryAccessibleInterface(box);
        QVERIFY(!readBy->textInterface() && !readBy->editableTextInterface());
        QVERIFY(!readBy->state().editable && !readBy->state().selectableText);
        // Readable: the text is dark, not the grey of a disabled widget.
        const QImage grab = box->grab().toImage();
        // Starts at 255, the lightest grey, and sinks to the darkest pixel found. Only the strokes
        // of the word can bring it under 60, as the box's ground is 200.
        int darkest = 255;
        for (int y = 0; y < grab.height(); ++y) {
            for (int x = 0; x < grab.width(); ++x)
                darkest = std::min(darkest, qGray(grab.pixel(x, y)));
        }
        QVERIFY2(darkest < 60, qPrintable(QString::number(darkest)));
        QCOMPARE(grab.pixelColor(grab.width() / 2, 4), QColor(200, 200, 200));
    }
}

void TestBoardWindow::tabGoesThroughCoversThenProvaAncora()
{
    Board board;
    // The button is hidden at the start and Tab passes over hidden widgets. The verdict's box is
    // shown too, to prove that it is passed over even when visible.
    board.window.Command10()->show();
    board.window.Text2()->show();
    board.window.activateWindow();
    board.window.Cover(1)->setFocus();
    QStringList order{board.window.focusWidget()->objectName()};
    // Nine covers, "Prova Ancora" and the voice's switch make eleven stops, so the eleventh Tab
    // comes back round to the first cover and the list ends with twelve names.
    for (int i = 0; i < 11; ++i) {
        QTest::keyClick(board.window.focusWidget(), Qt::Key_Tab);
        order << board.window.focusWidget()->objectName();
    }
    // The voice's switch comes last, after everything a child plays with.
    QCOMPARE(order, (QStringList{"Command1", "Command2", "Command3", "Command4", "Command5",
                                 "Command6", "Command7", "Command8", "Command9", "Command10",
                                 "Speaker", "Command1"}));
}

void TestBoardWindow::gifForm_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QSize>("size");
    // The limit itself is not allowed: prize.gif must be smaller than 2 * 10345 = 20690 bytes.
    QTest::addColumn<int>("maxBytes"); // under twice the size the pictures were meant to have

    QTest::newRow("prize") << "prize.gif" << QSize(146, 142) << 2 * 10345;
    QTest::newRow("searcher") << "searcher.gif" << QSize(704, 802) << 2 * 64077;
    QTest::newRow("searcher with prize") << "searcher-prize.gif" << QSize(730, 682) << 2 * 81322;
    QTest::newRow("bird right") << "bird-right.gif" << QSize(577, 411) << 2 * 34536;
    QTest::newRow("bird left") << "bird-left.gif" << QSize(680, 462) << 2 * 38223;
}

void TestBoardWindow::gifForm()
{
    QFETCH(QString, file);
    QFETCH(QSize, size);
    QFETCH(int, maxBytes);

    const QByteArray bytes = resourceBytes(":/pictures/" + file);
    QVERIFY(!bytes.isEmpty());
    QVERIFY(bytes.size() < maxBytes);
    const GifForm form = readGifForm(bytes);
    QCOMPARE(form.signature, QByteArray("GIF89a"));
    QCOMPARE(QSize(form.width, form.height), size);
    QCOMPARE(form.frames, 1);
    QVERIFY(!form.interlaced);
    QCOMPARE(form.globalColours, 256);
    QVERIFY(form.transparentIndex >= 0);

    const QImage picture = DecodeGif(bytes);
    QCOMPARE(picture.size(), size);
    QVERIFY(picture.hasAlphaChannel());
    const QPoint corners[] = {{0, 0}, {size.width() - 1, 0}, {0, size.height() - 1},
                              {size.width() - 1, size.height() - 1}};
    for (const QPoint corner : corners) {
        // pixelIndex works only on an image with a colour table, so this also holds DecodeGif to
        // returning an indexed image. The index comes from readGifForm, the alpha below from the
        // decoded table; both must agree that the corners are clear.
        QCOMPARE(picture.pixelIndex(corner), form.transparentIndex);
        QCOMPARE(qAlpha(picture.pixel(corner)), 0);
    }
}

// Qt's own reader is the reference for what each pixel must be.
void TestBoardWindow::gifDecodesLikeQtsReader()
{
    for (const char *file : {"prize.gif", "searcher.gif", "searcher-prize.gif", "bird-right.gif",
                             "bird-left.gif"}) {
        const QString path = QStringLiteral(":/pictures/") + QLatin1String(file);
        // Both images go to the same 32-bit format first, so that pixels can be compared as plain
        // numbers whatever format each reader chose.
        const QImage ours = DecodeGif(resourceBytes(path)).convertToFormat(QImage::Format_ARGB32);
        QImage reference(path);
        reference = reference.convertToFormat(QImage::Format_ARGB32);
        // Transparent pixels may differ in colour; both must be fully clear.
        int differing = 0;
        for (int y = 0; y < reference.height(); ++y) {
            for (int x = 0; x < reference.width(); ++x) {
                const QRgb a = ours.pixel(x, y), b = reference.pixel(x, y);
                // A pixel that is clear in one image and solid in the other still counts as a
                // difference; only two clear ones are let off.
                if (a != b && !(qAlpha(a) == 0 && qAlpha(b) == 0))
                    ++differing;
            }
        }
        QVERIFY2(differing == 0, file);
    }
}

void TestBoardWindow::damagedGifIsRefused_data()
{
    QTest::addColumn<QByteArray>("bytes");
    const QByteArray good = resourceBytes(":/pictures/prize.gif");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("not a GIF") << QByteArray("PNG89a and then some");
    // One byte short of the 13 that the signature and screen descriptor take together.
    QTest::newRow("cut in the header") << good.left(12);
    QTest::newRow("cut in the pixels") << good.left(good.size() / 2);
    QByteArray interlaced = good;
    // The search starts after the 256-entry colour table, at byte 781, because a colour there may
    // well hold the value 0x2c.
    const qsizetype descriptor = interlaced.indexOf(char(0x2c), 13 + 3 * 256);
    // Counted from the 0x2c itself the flags are at offset 9. Setting 0x40 claims interlacing and
    // leaves all else intact, so the refusal can only come from that bit.
    interlaced[descriptor + 9] = char(interlaced[descriptor + 9] | 0x40);
    QTest::newRow("interlaced") << interlaced;
}

void TestBoardWindow::damagedGifIsRefused()
{
    QFETCH(QByteArray, bytes);
    QVERIFY(DecodeGif(bytes).isNull());
}

void TestBoardWindow::storesHoldTheirPictures()
{
    Board board;
    const struct
    {
        ImageBox *store;
        QSize size;
    } stores[] = {
        {board.window.Image10(), {146, 142}}, {board.window.Image14(), {704, 802}},
        {board.window.Image20(), {730, 682}}, {board.window.Image15(), {577, 411}},
        {board.window.Image19(), {680, 462}},
    };
    for (const auto &[store, size] : stores) {
        // Decoded on first use, then shared: every copy is the same picture.
        QCOMPARE(store->Picture().cacheKey(), store->Picture().cacheKey());
        QCOMPARE(store->Picture().size(), size);
        QVERIFY(store->Picture().hasAlphaChannel());
        QVERIFY(!store->isVisible());
    }
    // This store is the exception: it holds no picture.
    QVERIFY(board.window.Image11()->Picture().isNull());
}

// The prize hidden under its slot at start-up is decoded only when the slot
// or the store first needs it, and once: the slot and the store then share
// the one picture.
void TestBoardWindow::aStoresPictureIsMadeOnceWhereverItShows()
{
    QWidget window;
    window.resize(40, 40);
    ImageBox store(&window), slot(&window), other(&window);
    // Like the window's stores, the store itself takes no room.
    store.setGeometry(0, 0, 0, 0);
    slot.setGeometry(0, 0, 20, 20);
    other.setGeometry(20, 20, 20, 20);
    int made = 0;
    store.SetPictureSource([&made] {
        ++made;
        QImage red(8, 8, QImage::Format_ARGB32_Premultiplied);
        red.fill(Qt::red);
        return red;
    });

    slot.SetPictureOf(store);
    QCOMPARE(made, 0);
    // Drawn when shown, from the store's source.
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(window.grab().toImage().pixelColor(10, 10), QColor(Qt::red));
    QCOMPARE(made, 1);
    QCOMPARE(slot.Picture().cacheKey(), store.Picture().cacheKey());
    other.SetPictureOf(store);
    QCOMPARE(other.Picture().cacheKey(), store.Picture().cacheKey());
    QCOMPARE(made, 1);

    // Shown again after another picture, it is still the store's one.
    slot.SetPicture(QImage());
    QVERIFY(slot.Picture().isNull());
    slot.SetPictureOf(store);
    QCOMPARE(slot.Picture().cacheKey(), store.Picture().cacheKey());
    QCOMPARE(made, 1);
}

void TestBoardWindow::searcherAtCoverNineIsCutOffByTheEdge()
{
    Board board;
    ImageBox *searcher = board.window.Image16();
    board.window.MoveTwips(searcher, BoardWindow::CoverLeft(9), BoardWindow::SearcherTop);
    // 456 + 97 = 553 pixels, well past the window's 519. The searcher keeps its full size and lets
    // the window cut it, instead of being shrunk or pushed back inside.
    QCOMPARE(searcher->geometry(), QRect(456, 233, 97, 121));
    QVERIFY(searcher->geometry().right() > board.window.rect().right());
}

// At a screen scale of 2 the window has twice the pixels, and a picture is
// drawn from its full-size source: a small copy blown up would show as
// uniform 2x2 blocks.
void TestBoardWindow::picturesStaySharpOnScaledScreens()
{
    Board board;
    if (board.window.devicePixelRatioF() < 2) {
        // Run so by tst_board_window_hidpi, where a ratio of 1 is a failure.
        QVERIFY2(!qEnvironmentVariableIsSet("QT_SCALE_FACTOR"), "QT_SCALE_FACTOR did not take effect");
        QSKIP("needs QT_SCALE_FACTOR=2");
    }

    ImageBox *searcher = board.window.Image16();
    searcher->SetPicture(board.window.Image14()->Picture());
    // At cover 4 the searcher lies wholly inside the window (176 + 97 = 273 pixels across) and so
    // wholly inside the grab that is read below.
    board.window.MoveTwips(searcher, BoardWindow::CoverLeft(4), BoardWindow::SearcherTop);
    searcher->show();
    const QImage grab = board.window.grab().toImage();
    QCOMPARE(grab.size(), QSize(2 * 519, 2 * 387));

    // The grab counts device pixels and the geometry logical ones, hence the doubling. It also
    // makes each 2x2 block start on a logical pixel, where a blown-up copy would have its blocks.
    const QRect area(searcher->geometry().topLeft() * 2, searcher->size() * 2);
    int blocks = 0, uniform = 0;
    // bottom() and right() are the last row and column inside the area, so the tests on y + 1 and
    // x + 1 keep the whole block within it.
    for (int y = area.top(); y + 1 <= area.bottom(); y += 2) {
        for (int x = area.left(); x + 1 <= area.right(); x += 2) {
            const QRgb a = grab.pixel(x, y);
            const bool same = a == grab.pixel(x + 1, y) && a == grab.pixel(x, y + 1)
                && a == grab.pixel(x + 1, y + 1);
            // The area's top left pixel stands for the background, as the picture's corners are
            // clear. Counting such plain blocks would raise the uniform share even for a sharp
            // picture.
            if (a == grab.pixel(area.topLeft()) && same)
                continue; // background
            ++blocks;
            uniform += same;
        }
    }
    // Guards the next check: if the searcher were not drawn, there would be next to no blocks to
    // judge.
    QVERIFY(blocks > 1000);
    // A small copy blown up would make nearly every block uniform. A sharp picture has flat
    // patches too, so up to three quarters are allowed: of 4000 blocks, at most 2999.
    QVERIFY2(uniform < blocks * 3 / 4, qPrintable(QStringLiteral("%1 of %2 blocks uniform").arg(uniform).arg(blocks)));
}

QTEST_MAIN(TestBoardWindow)
#include "tst_board_window.moc"
