#include "board_window.h"

#include "accessibility.h"
#include "built_in_picture.h"
#include "cover_button.h"
#include "first_frame.h"
#include "image_box.h"
#include "keyboard_in_use.h"
#include "pick_warm_up.h"
#include "plain_key.h"
#include "scaled_push_button.h"
#include "speaker_button.h"
#include "text_box.h"

#include <QCloseEvent>
#include <QFont>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QLabel>
#include <QPalette>
#include <QPushButton>
#include <QShortcut>

namespace {

// The face colour of each cover, 1..9: three reds, three greens, three cyans,
// each going from light to full.
constexpr std::array<QRgb, BoardWindow::CoverCount> coverFaces{
    qRgb(255, 192, 192), qRgb(255, 128, 128), qRgb(255, 0, 0),
    qRgb(192, 255, 192), qRgb(128, 255, 128), qRgb(0, 255, 0),
    qRgb(192, 255, 255), qRgb(128, 255, 255), qRgb(0, 255, 255),
};

// The text boxes stand on the colour of a classic desktop's scroll bars.
constexpr QRgb textBoxBackground = qRgb(200, 200, 200);

ImageBox *makeImage(QWidget *parent, const QString &name)
{
    auto *image = new ImageBox(parent);
    image->setObjectName(name);
    image->hide();
    return image;
}

TextBox *makeTextBox(QWidget *parent, const QString &name, const QString &accessibleName,
                     qreal pointSize)
{
    auto *box = new TextBox(parent);
    box->setObjectName(name);
    box->setAccessibleName(accessibleName);
    // Dark text on grey in a sunken frame, whatever the desktop's colours.
    box->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    box->setLineWidth(2);
    QPalette palette = box->palette();
    palette.setColor(QPalette::Window, QColor(textBoxBackground));
    palette.setColor(QPalette::WindowText, Qt::black);
    box->setPalette(palette);
    box->setAutoFillBackground(true);
    QFont font(QStringLiteral("Garamond"));
    font.setBold(true);
    font.setPointSizeF(pointSize);
    box->setFont(font);
    box->hide();
    return box;
}

} // namespace

BoardWindow::BoardWindow(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Trova la Vilp(è sotto uno dei numeri)"));
    setFixedSize(TwipsLayout::NaturalSize());
    InstallBoardAccessibility();

    // Images first, so the buttons and text boxes always lie above every image.
    makeImages();
    makeTextBoxes();
    makeCovers();
    makeButtonsAndCredit();
    setKeys();

    // Focus rings show only while the keyboard is in use.
    new KeyboardInUse(this);
    m_warmUp = new PickWarmUp(this, {m_feeds.begin(), m_feeds.end()}, {m_text1, m_text2, m_command10});
}

void BoardWindow::makeImages()
{
    for (int n = 1; n <= CoverCount; ++n) {
        ImageBox *slot = makeImage(this, QStringLiteral("Image%1").arg(n));
        m_layout.Place(slot, SlotPlace(n));
        m_slots[n - 1] = slot;
    }
    m_image16 = makeImage(this, QStringLiteral("Image16"));
    m_image16->setAccessibleName(QStringLiteral("Cercatore"));
    m_layout.Place(m_image16, SearcherPlace);
    m_image17 = makeImage(this, QStringLiteral("Image17"));
    m_image17->setAccessibleName(QStringLiteral("Uccellino"));
    m_layout.Place(m_image17, BirdPlace);
    m_image17->show();

    // The stores, each with the image it feeds: the table of Feed.
    m_image10 = makeStore(Feed::Prize, QStringLiteral("Image10"), QStringLiteral("prize.gif"), m_slots[0]);
    m_image11 = makeStore(Feed::NoPicture, QStringLiteral("Image11"), QString(), m_slots[0]);
    m_image14 = makeStore(Feed::Searcher, QStringLiteral("Image14"), QStringLiteral("searcher.gif"), m_image16);
    m_image15 = makeStore(Feed::BirdRight, QStringLiteral("Image15"), QStringLiteral("bird-right.gif"), m_image17);
    m_image19 = makeStore(Feed::BirdLeft, QStringLiteral("Image19"), QStringLiteral("bird-left.gif"), m_image17);
    m_image20 = makeStore(Feed::SearcherWithPrize, QStringLiteral("Image20"),
                          QStringLiteral("searcher-prize.gif"), m_image16);
    m_birdRightWingsDown = makeStore(Feed::BirdRightWingsDown, QStringLiteral("BirdRightWingsDown"),
                                     QStringLiteral("bird-right-down.gif"), m_image17);
    m_birdLeftWingsDown = makeStore(Feed::BirdLeftWingsDown, QStringLiteral("BirdLeftWingsDown"),
                                    QStringLiteral("bird-left-down.gif"), m_image17);
}

void BoardWindow::makeTextBoxes()
{
    m_text1 = makeTextBox(this, QStringLiteral("Text1"), QStringLiteral("Suggerimento a sinistra"), 12);
    m_layout.Place(m_text1, LeftHintPlace);
    m_text3 = makeTextBox(this, QStringLiteral("Text3"), QStringLiteral("Suggerimento a destra"), 12);
    m_layout.Place(m_text3, RightHintPlace);
    m_text2 = makeTextBox(this, QStringLiteral("Text2"), QStringLiteral("Risultato"), 14.25);
    m_layout.Place(m_text2, ResultPlace);
}

void BoardWindow::makeCovers()
{
    // Until the first frame is drawn, the covers ask for the face's
    // stand-ins by name (application_look.cpp): see CoverFace.
    const QStringList standIns = QFont::substitutes(CoverFace);
    const QFont coverFont = CoverFont(standIns.isEmpty() ? QStringList{CoverFace} : standIns);
    for (int n = 1; n <= CoverCount; ++n) {
        auto *cover = new CoverButton(n, QColor(coverFaces[n - 1]), this);
        cover->setObjectName(QStringLiteral("Command%1").arg(n));
        cover->setAccessibleName(QStringLiteral("Numero %1").arg(n));
        cover->setFont(coverFont);
        m_layout.Place(cover, CoverPlace(n));
        m_covers[n - 1] = cover;
    }
}

void BoardWindow::makeButtonsAndCredit()
{
    m_command10 = new ScaledPushButton(QStringLiteral("Prova Ancora"),
                                       TryAgainPlace.size() / TwipsLayout::TwipsPerPixel, this);
    m_command10->setObjectName(QStringLiteral("Command10"));
    QFont command10Font(QStringLiteral("MS Sans Serif"));
    command10Font.setBold(true);
    command10Font.setPointSizeF(9.75);
    m_command10->setFont(command10Font);
    m_layout.Place(m_command10, TryAgainPlace);
    m_command10->hide();

    m_label1 = new QLabel(QStringLiteral("Un gioco della squadra Vilp"), this);
    m_label1->setObjectName(QStringLiteral("Label1"));
    m_layout.Place(m_label1, CreditPlace);
    // The credit line is drawn in the second frame, a moment after the
    // first: its face, the desktop's own, is the only one the first frame
    // would load for it alone. It is there and shown all along, for
    // assistive technology too.
    m_label1->setUpdatesEnabled(false);
    AfterFirstFrame(this, this, [this] { firstFrameDrawn(); });

    m_speaker = new SpeakerButton(this);
    m_speaker->setObjectName(QStringLiteral("Speaker"));
    m_layout.Place(m_speaker, SpeakerPlace);
}

void BoardWindow::setKeys()
{
    // Keyboard order: the covers by their numbers, then "Prova Ancora", then
    // the voice's switch.
    for (int n = 1; n < CoverCount; ++n)
        setTabOrder(m_covers[n - 1], m_covers[n]);
    setTabOrder(m_covers[CoverCount - 1], m_command10);
    setTabOrder(m_command10, m_speaker);

    auto *quit = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q), this);
    connect(quit, &QShortcut::activated, this, &QWidget::close);
}

BoardWindow::~BoardWindow() = default;

QFont BoardWindow::CoverFont(const QStringList &families)
{
    QFont font;
    font.setFamilies(families);
    font.setPointSize(24);
    font.setBold(true);
    // A digit is in every face: no other face is looked for to stand in
    // for missing letters, a search the first frame would make.
    font.setStyleStrategy(QFont::NoFontMerging);
    return font;
}

void BoardWindow::firstFrameDrawn()
{
    m_label1->setUpdatesEnabled(true);
    // The list of fonts is the font thread's (font_warm_up.h): asking for
    // it waits for that thread, should it not be done yet.
    if (QFontDatabase::families().contains(CoverFace, Qt::CaseInsensitive)) {
        for (CoverButton *cover : m_covers)
            m_layout.SetFont(cover, CoverFont({CoverFace}));
    }
}

ImageBox *BoardWindow::makeStore(Feed feed, const QString &name, const QString &file, ImageBox *sprite)
{
    ImageBox *store = makeImage(this, name);
    store->setGeometry(0, 0, 0, 0);
    if (!file.isEmpty())
        store->SetPictureSource([file] { return LoadBuiltInPicture(file); });
    m_feeds.at(std::size_t(feed)) = {store, sprite};
    return store;
}

CoverButton *BoardWindow::Cover(int n) const
{
    return m_covers.at(n - 1);
}

ImageBox *BoardWindow::Slot(int n) const
{
    return m_slots.at(n - 1);
}

void BoardWindow::MoveTwips(QWidget *widget, int left, int top)
{
    m_layout.Move(widget, left, top);
}

void BoardWindow::SetFullScreen(bool on)
{
    if (on) {
        // A fixed size would tell the window manager the window cannot grow.
        setMinimumSize(0, 0);
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        showFullScreen();
        return;
    }
    showNormal();
    setFixedSize(TwipsLayout::NaturalSize());
}

void BoardWindow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (m_layout.FitTo(size()))
        m_warmUp->Schedule();
}

void BoardWindow::HoldFocus()
{
    for (CoverButton *cover : m_covers)
        cover->HoldFocus(true);
}

void BoardWindow::FocusNear(int n, Side side)
{
    for (CoverButton *cover : m_covers)
        cover->HoldFocus(false);
    QWidget *target = nullptr;
    // Outward from n, the right-hand neighbour first at each distance.
    for (int distance = 0; !target && distance < CoverCount; ++distance) {
        for (int candidate : {n + distance, n - distance}) {
            const bool onSide = side == Side::Either || candidate == n
                || (side == Side::Right) == (candidate > n);
            if (onSide && candidate >= 1 && candidate <= CoverCount && CanPress(Cover(candidate))) {
                target = Cover(candidate);
                break;
            }
        }
    }
    if (!target && side != Side::Either)
        return FocusNear(n, Side::Either);
    if (target)
        return PlaceFocus(target);
    // No cover can be picked now. Qt leaves the focus on a hidden button
    // when it finds no other, and Space would still press it.
    if (QWidget *stale = focusWidget(); stale && !CanPress(stale))
        stale->clearFocus();
    Q_EMIT focusPlaced(focusWidget());
}

void BoardWindow::PlaceFocus(QWidget *button)
{
    button->setFocus(Qt::OtherFocusReason);
    Q_EMIT focusPlaced(button);
}

bool BoardWindow::CanPress(const QWidget *button)
{
    return button && !button->isHidden() && button->isEnabled();
}

QAbstractButton *BoardWindow::ButtonToPress() const
{
    auto *focused = qobject_cast<QAbstractButton *>(focusWidget());
    if (CanPress(focused))
        return focused;
    return CanPress(m_command10) ? m_command10 : nullptr;
}

void BoardWindow::SetSwitchPlay(bool on)
{
    // Tab and the switch still move the focus; a click no longer does.
    const Qt::FocusPolicy policy = on ? Qt::TabFocus : Qt::StrongFocus;
    for (CoverButton *cover : m_covers) {
        cover->setFocusPolicy(policy);
        cover->SetBoldRing(on);
    }
    m_command10->setFocusPolicy(policy);
    m_command10->SetBoldRing(on);
    m_speaker->setFocusPolicy(policy);
    if (on)
        setAttribute(Qt::WA_KeyboardFocusChange);
    if (QWidget *focus = focusWidget())
        focus->update();
}

void BoardWindow::closeEvent(QCloseEvent *event)
{
    Q_EMIT closing();
    event->accept();
}

void BoardWindow::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    const bool plain = IsPlainKey(*event);
    // A key held down acts once, as Space on a button does: a child resting
    // a finger on a key must not play by itself.
    const bool held = event->isAutoRepeat();

    // The number keys, on the main row or the keypad, pick a cover just as a
    // click does, and only a cover that could be clicked.
    if (plain && key >= Qt::Key_1 && key <= Qt::Key_9) {
        CoverButton *cover = Cover(key - Qt::Key_0);
        if (!held && CanPress(cover))
            cover->click();
        return;
    }

    // M switches the voice, as the speaker button does: a parent's key, so
    // held down it switches once.
    if (plain && key == Qt::Key_M) {
        if (!held)
            m_speaker->click();
        return;
    }

    // F11 switches full screen on and off, and Esc leaves it, as in a
    // browser or a video player.
    if (plain && (key == Qt::Key_F11 || (key == Qt::Key_Escape && isFullScreen()))) {
        if (!held)
            SetFullScreen(key == Qt::Key_F11 && !isFullScreen());
        return;
    }

    // Outside a dialog a push button ignores Enter; here it presses the
    // focused button like Space does. While a find is shown the focus stays
    // on the picked cover, hidden, until the verdict has been read out; a
    // child who presses Enter or Space meanwhile means "Prova Ancora", the
    // one button there is to press, and gets it.
    if (plain && (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space)) {
        // A button that can be pressed takes Space itself, before the window.
        if (QAbstractButton *button = ButtonToPress(); !held && button)
            button->click();
        return;
    }

    QWidget::keyPressEvent(event);
}
