#pragma once

#include <QImage>
#include <QWidget>

#include <array>

class QLabel;
class QPushButton;
class ImageBox;
class TextBox;

// The one window of the game, "Form1": nine coloured covers over nine prize
// slots, the searcher and the bird, three text boxes, "Prova Ancora", and the
// stores that hold the five pictures. The widgets keep the names they have
// throughout the game's design: Command1..Command10, Image1..Image20 (with
// gaps), Text1..Text3 and Label1.
//
// Every position and size is given in twips, 15 to a pixel at 96 dots per
// inch; Qt scales the pixels on high-DPI screens.
class BoardWindow : public QWidget
{
    Q_OBJECT

public:
    static constexpr int TwipsPerPixel = 15;
    static constexpr int CoverCount = 9;
    static constexpr int SearcherTop = 3500; // twips

    explicit BoardWindow(QWidget *parent = nullptr);
    ~BoardWindow() override;

    // Cover n and slot n, n = 1..9, counted from the left.
    QPushButton *Cover(int n) const;
    ImageBox *Slot(int n) const;
    static int CoverLeft(int n); // twips

    QPushButton *Command10() const { return m_command10; } // "Prova Ancora"
    ImageBox *Image16() const { return m_image16; }         // the searcher
    ImageBox *Image17() const { return m_image17; }         // the bird
    TextBox *Text1() const { return m_text1; }              // hint, prize to the left
    TextBox *Text2() const { return m_text2; }              // verdict
    TextBox *Text3() const { return m_text3; }              // hint, prize to the right

    // The picture stores, never shown.
    ImageBox *Image10() const { return m_image10; } // the prize
    ImageBox *Image11() const { return m_image11; } // no picture
    ImageBox *Image14() const { return m_image14; } // the searcher
    ImageBox *Image15() const { return m_image15; } // bird flying right
    ImageBox *Image19() const { return m_image19; } // bird flying left
    ImageBox *Image20() const { return m_image20; } // the searcher holding the prize

    // Moves a widget to a place given in twips, keeping its size.
    static void MoveTwips(QWidget *widget, int left, int top);

    // Puts the keyboard focus back on a button that can be pressed when the
    // focused one was hidden or disabled: "Prova Ancora" when it shows,
    // otherwise the first cover that can be picked.
    void SettleFocus();

Q_SIGNALS:
    // The window is closing: every running pause must end.
    void closing();

protected:
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void prepareFirstPick();

    std::array<QPushButton *, CoverCount> m_covers{};
    std::array<ImageBox *, CoverCount> m_slots{};
    QPushButton *m_command10 = nullptr;
    ImageBox *m_image16 = nullptr;
    ImageBox *m_image17 = nullptr;
    TextBox *m_text1 = nullptr;
    TextBox *m_text2 = nullptr;
    TextBox *m_text3 = nullptr;
    QLabel *m_label1 = nullptr;
    ImageBox *m_image10 = nullptr;
    ImageBox *m_image11 = nullptr;
    ImageBox *m_image14 = nullptr;
    ImageBox *m_image15 = nullptr;
    ImageBox *m_image19 = nullptr;
    ImageBox *m_image20 = nullptr;
    bool m_firstPickPrepared = false;
};

// Settings the whole application shares: the Fusion style, so the covers look
// the same on every desktop, and the nearest installed faces for the fonts
// the board names.
void PrepareApplicationLook();
