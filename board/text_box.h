#pragma once

#include <QLabel>

// A display-only text box: it shows a word or a verdict, takes no focus and
// cannot be edited, yet reads as normal dark text. Assistive technology sees
// it as a notification whose name is the text it shows (see accessibility.h).
class TextBox : public QLabel
{
    Q_OBJECT

public:
    explicit TextBox(QWidget *parent);

    QString Text() const { return text(); }
    // Shows the text, in a smaller face if it would not fit the box otherwise.
    void SetText(const QString &text);

    // The steps the face shrinks by, and the size it stops at.
    static constexpr qreal ShrinkStepPoints = 0.25;
    static constexpr qreal SmallestPointSize = 6;
    // The text's ink stays this far from the frame, so no letter touches it.
    static constexpr qreal InkClearancePx = 1;

protected:
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void fitText();

    // The font the box was given; the one it shows with may be smaller.
    QFont m_nominalFont;
    bool m_fitting = false;
};
