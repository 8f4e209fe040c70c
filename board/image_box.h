#pragma once

#include <QImage>
#include <QWidget>

// An image widget: draws its picture stretched over its whole rectangle, the
// picture's transparent pixels letting the window show through. A null
// picture leaves it blank.
class ImageBox : public QWidget
{
    Q_OBJECT

public:
    explicit ImageBox(QWidget *parent);

    // Pictures are implicitly shared: setting one image's picture to
    // another's shares the pixels, and cacheKey() tells them apart.
    QImage Picture() const { return m_picture; }
    void SetPicture(const QImage &picture);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QImage m_picture;
};
