#pragma once

#include "hunt.h"
#include "image_box.h"
#include "scaled_push_button.h"
#include "twips_layout.h"

#include <QImage>
#include <QWidget>

#include <array>

class QAbstractButton;
class QLabel;
class CoverButton;
class PickWarmUp;
class SpeakerButton;
class TextBox;

// The one window of the game, "Form1": nine coloured covers over nine prize
// slots, the searcher and the bird, three text boxes, "Prova Ancora", and the
// stores that hold the five pictures. The widgets keep the names they have
// throughout the game's design: Command1..Command10, Image1..Image20 (with
// gaps), Text1..Text3 and Label1.
//
// Every position and size is given in twips, 15 to a pixel at 96 dots per
// inch; Qt scales the pixels on high-DPI screens. In full screen the whole
// board grows by one factor, centred (see twips_layout.h).
class BoardWindow : public QWidget
{
    Q_OBJECT

public:
    static constexpr int CoverCount = Hunt::CoverCount;

    // Where each widget lies, in twips.
    static constexpr int CoverTop = 2400;
    static constexpr int CoverSize = 735;
    static constexpr int SlotSize = 615; // the picture under a cover, at its top left
    static constexpr int SearcherTop = 3500;
    static constexpr QRect SearcherPlace{0, SearcherTop, 1455, 1815}; // Image16, where a pick has not moved it
    static constexpr QRect BirdPlace{3165, 360, 1455, 975};           // Image17, where the bird shows
    static constexpr QRect LeftHintPlace{1200, 840, 1935, 495};       // Text1
    static constexpr QRect RightHintPlace{4680, 840, 1935, 495};      // Text3
    static constexpr QRect ResultPlace{1920, 1440, 3615, 735};        // Text2
    static constexpr QRect TryAgainPlace{3045, 5160, 1695, 495};      // Command10
    static constexpr QRect CreditPlace{120, 5280, 2655, 255};         // Label1
    // In the empty top right corner, clear of the bird and the right hint.
    static constexpr QRect SpeakerPlace{7110, 120, 540, 540};

    explicit BoardWindow(QWidget *parent = nullptr);
    ~BoardWindow() override;

    // The face of the covers' digits. No Debian desktop has it, and a face
    // Qt does not find costs the first frame the search for the nearest one,
    // the best part of a millisecond: until the first frame is drawn, the
    // covers ask for its stand-ins (application_look.cpp) by name, and then
    // take the face itself where it is installed.
    static inline const QString CoverFace = QStringLiteral("MS Sans Serif");

    // What a shown slot holds, as assistive technology names it.
    static inline const QString PrizeName = QStringLiteral("La Vilp");
    static inline const QString EmptySlotName = QStringLiteral("Vuoto");

    // Cover n and slot n, n = 1..9, counted from the left.
    CoverButton *Cover(int n) const;
    ImageBox *Slot(int n) const;
    static constexpr int CoverLeft(int n) { return 120 + 840 * (n - 1); } // twips
    static constexpr QRect CoverPlace(int n) { return {CoverLeft(n), CoverTop, CoverSize, CoverSize}; }
    static constexpr QRect SlotPlace(int n) { return {CoverLeft(n), CoverTop, SlotSize, SlotSize}; }

    QPushButton *Command10() const { return m_command10; } // "Prova Ancora"
    ImageBox *Image16() const { return m_image16; }         // the searcher
    ImageBox *Image17() const { return m_image17; }         // the bird
    TextBox *Text1() const { return m_text1; }              // hint, prize to the left
    TextBox *Text2() const { return m_text2; }              // verdict
    TextBox *Text3() const { return m_text3; }              // hint, prize to the right
    SpeakerButton *Speaker() const { return m_speaker; }    // shows the voice's switch; M clicks it

    // The picture stores, never shown.
    ImageBox *Image10() const { return m_image10; } // the prize
    ImageBox *Image11() const { return m_image11; } // no picture
    ImageBox *Image14() const { return m_image14; } // the searcher
    ImageBox *Image15() const { return m_image15; } // bird flying right
    ImageBox *Image19() const { return m_image19; } // bird flying left
    ImageBox *Image20() const { return m_image20; } // the searcher holding the prize

    // Which store feeds which image, the one table of it: the controller
    // copies each picture along it, and the warm-up scales each ahead of
    // time for the image that shows it. The nine slots share one size, and
    // slot 1 stands for them.
    enum class Feed {
        Prize,             // Image10 into a slot
        NoPicture,         // Image11 into a slot
        Searcher,          // Image14 into Image16
        SearcherWithPrize, // Image20 into Image16
        BirdRight,         // Image15 into Image17
        BirdLeft,          // Image19 into Image17
        BirdRightWingsDown, // the same bird at the bottom of a wing beat
        BirdLeftWingsDown,
    };
    static constexpr int FeedCount = 8;
    PictureFeed FeedOf(Feed feed) const { return m_feeds.at(std::size_t(feed)); }

    // Moves a widget to a place given in twips, keeping its size.
    void MoveTwips(QWidget *widget, int left, int top);
    // Where each widget lies, in twips and in pixels at the current scale.
    const TwipsLayout &Layout() const { return m_layout; }

    // Switches to full screen, or back to the window at its one size, in
    // whatever state the game is. F11 and Esc do it too.
    void SetFullScreen(bool on);

    // Keeps the keyboard focus where it is while a pick is shown, as the
    // covers are disabled and the picked one hidden: Qt would otherwise walk
    // it along the row to the last cover, and a screen reader would announce
    // a greyed cover nobody chose. Nothing is announced until it moves on.
    void HoldFocus();
    // Where FocusNear looks for a cover: after a miss, on the side the hint
    // points to, so a child who hears "PRIMA" next hears a lower number.
    enum class Side { Either, Left, Right };
    // Moves the focus once a pick has been shown, to the cover that can be
    // picked nearest to cover n on `side`; on either side, the one to the
    // right on a tie (reading goes left to right), and the same when `side`
    // has none. With no cover to pick, a button that can be pressed keeps
    // the focus, and a hidden or greyed one loses it.
    void FocusNear(int n, Side side = Side::Either);
    // Gives `button` the focus once a pick has been shown, as FocusNear does.
    void PlaceFocus(QWidget *button);

    // Whether a click or key could press `button` now: shown and enabled.
    static bool CanPress(const QWidget *button);

    // What Space or Enter presses now: the focused button if it can be
    // pressed; else, while a find shows, "Prova Ancora", the one button
    // there is to press; else nothing.
    QAbstractButton *ButtonToPress() const;

    // Played with switches: the covers' and "Prova Ancora"'s focus ring
    // always shows, twice as wide, and a click gives no button the focus
    // (a click is a switch, whatever it lands on).
    void SetSwitchPlay(bool on);

Q_SIGNALS:
    // The window is closing: every running pause must end.
    void closing();
    // The board has placed the focus after a pick, on `button`, whether or
    // not it moved: a scan goes on from there.
    void focusPlaced(QWidget *button);

protected:
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    static QFont CoverFont(const QStringList &families); // 24 points, bold
    void firstFrameDrawn();
    ImageBox *makeStore(Feed feed, const QString &name, const QString &file, ImageBox *sprite);
    // The parts of the board, made in this order: later siblings are drawn
    // above earlier ones.
    void makeImages();
    void makeTextBoxes();
    void makeCovers();
    void makeButtonsAndCredit();
    void setKeys();

    TwipsLayout m_layout;
    std::array<CoverButton *, CoverCount> m_covers{};
    std::array<ImageBox *, CoverCount> m_slots{};
    ScaledPushButton *m_command10 = nullptr;
    ImageBox *m_image16 = nullptr;
    ImageBox *m_image17 = nullptr;
    TextBox *m_text1 = nullptr;
    TextBox *m_text2 = nullptr;
    TextBox *m_text3 = nullptr;
    QLabel *m_label1 = nullptr;
    SpeakerButton *m_speaker = nullptr;
    ImageBox *m_image10 = nullptr;
    ImageBox *m_image11 = nullptr;
    ImageBox *m_image14 = nullptr;
    ImageBox *m_image15 = nullptr;
    ImageBox *m_image19 = nullptr;
    ImageBox *m_image20 = nullptr;
    ImageBox *m_birdRightWingsDown = nullptr;
    ImageBox *m_birdLeftWingsDown = nullptr;
    std::array<PictureFeed, FeedCount> m_feeds{};
    PickWarmUp *m_warmUp = nullptr;
};
