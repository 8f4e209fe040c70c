#pragma once

#include <QFrame>
#include <QPixmap>

// A display-only text box: it shows a word or a verdict, takes no focus and
// cannot be edited or selected, yet reads as normal dark text. Assistive
// technology sees it as a notification whose name is the text it shows (see
// accessibility.h).
//
// Its words change only through SetText, which also fits them to the box
// and tells assistive technology: the box draws its own text, so there is
// no label's setText beside it to change the words without either.
class TextBox : public QFrame
{
    Q_OBJECT

public:
    explicit TextBox(QWidget *parent);

    QString Text() const { return m_text; }
    // Shows the text, in a smaller face if it would not fit the box otherwise.
    void SetText(const QString &text);

    // The steps the face shrinks by, and the size it stops at.
    static constexpr qreal ShrinkStepPoints = 0.25;
    static constexpr qreal SmallestPointSize = 6;
    // The text's ink stays this far from the frame, so no letter touches it.
    static constexpr qreal InkClearancePx = 1;

protected:
    void changeEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void fitText();

    QString m_text;
    // The box as last drawn: it is drawn again only when it changes, not
    // each time the bird flies behind it.
    QPixmap m_face;
    // The font the box was given; the one it shows with may be smaller.
    QFont m_nominalFont;
    bool m_fitting = false;
};
