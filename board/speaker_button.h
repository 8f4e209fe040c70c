#pragma once

#include <QAbstractButton>
#include <QPixmap>

// The switch of the voice: a round badge with a loudspeaker, sound waves
// coming out of it while the voice is on, a red cross in their place while
// it is off. Drawn like the game's pictures: bright fills, dark rounded
// outlines. It is checkable, which Qt gives screen readers as a check box
// named "Voce": they say whether it is ticked, that is, whether it is on.
class SpeakerButton final : public QAbstractButton
{
    Q_OBJECT

public:
    explicit SpeakerButton(QWidget *parent);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void draw(QPainter &painter) const;

    // The badge as last drawn, and what it was drawn for: the bird flies
    // behind it, and it is not drawn anew each time.
    QPixmap m_face;
    QString m_faceFor;
};
