#pragma once

#include <QImage>
#include <QPixmap>
#include <QWidget>

#include <functional>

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
    QImage Picture() const;
    void SetPicture(const QImage &picture);

    // Gives the picture as a function that makes it on first use, so a store
    // can hold a picture without decoding it before the window first shows.
    void SetPictureSource(std::function<QImage()> source);

    // Shows another image's picture. One that image has not yet made is
    // made when either first needs it: the prize hidden under its slot at
    // start-up is decoded after the first frame, not before it. The other
    // image must live as long as this one, as the window's stores do.
    void SetPictureOf(const ImageBox &other);

    // The picture smoothly scaled from its full size to `size` logical
    // pixels at the given screen scale. Each result is kept, so repaints and
    // later picks only copy it.
    static QPixmap Scaled(const QImage &picture, QSize size, qreal devicePixelRatio);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    mutable QImage m_picture;
    mutable std::function<QImage()> m_source;
    // The picture as last drawn, at the size and scale it was drawn at:
    // repainted as the bird flies over or past it, it is only copied.
    QPixmap m_drawn;
    qint64 m_drawnKey = 0;
};

// A picture store and the image that shows its picture, and so the size at
// which that picture is drawn.
struct PictureFeed
{
    const ImageBox *store;
    ImageBox *sprite;

    // Sets the image's picture to its store's.
    void Show() const { sprite->SetPictureOf(*store); }
};
