/*
 * Holds a picture, or a function that makes it at the first Picture() call, and paints it through
 * two caches. m_drawn serves repaints of this widget while picture, size and scale stay the same;
 * behind it, QPixmapCache shares scaled results between widgets and may drop them when it is full.
 */
#include "image_box.h"

#include "picture_scaling.h"

#include <QPainter>
#include <QPixmapCache>

ImageBox::ImageBox(QWidget *parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

QImage ImageBox::Picture() const
{
    if (m_source) {
        m_picture = m_source();
        m_source = nullptr;
    }
    return m_picture;
}

void ImageBox::SetPicture(const QImage &picture)
{
    // Dropped before the comparison: a null picture equals the one a waiting source leaves, and
    // the source would still run later.
    m_source = nullptr;
    if (picture.cacheKey() == m_picture.cacheKey())
        return;
    m_picture = picture;
    update();
}

void ImageBox::SetPictureSource(std::function<QImage()> source)
{
    m_picture = QImage();
    m_source = std::move(source);
    update();
}

void ImageBox::SetPictureOf(const ImageBox &other)
{
    if (!other.m_source) {
        SetPicture(other.m_picture);
        return;
    }
    // Takes whatever picture the other image holds when this one is first needed.
    SetPictureSource([&other] { return other.Picture(); });
}

QPixmap ImageBox::Scaled(const QImage &picture, QSize size, qreal devicePixelRatio)
{
    // The pictures are far larger than their places on screen. Scaled from
    // the full-size source, a 2x screen gets a sharp picture instead of a
    // blown-up small one.
    const QSize target = (QSizeF(size) * devicePixelRatio).toSize();
    const QString key = QStringLiteral("vilp-%1-%2x%3")
                            .arg(picture.cacheKey())
                            .arg(target.width())
                            .arg(target.height());
    QPixmap scaled;
    if (!QPixmapCache::find(key, &scaled)) {
        scaled = QPixmap::fromImage(ScaleSmoothly(picture, target));
        QPixmapCache::insert(key, scaled);
    }
    // Set on the copy, since the key leaves the scale out: 100x100 at 2x and 200x200 at 1x share
    // one 200x200 entry.
    scaled.setDevicePixelRatio(devicePixelRatio);
    return scaled;
}

void ImageBox::paintEvent(QPaintEvent *)
{
    const QImage picture = Picture();
    if (picture.isNull())
        return;
    const qreal ratio = devicePixelRatioF();
    if (m_drawnKey != picture.cacheKey() || m_drawn.deviceIndependentSize() != QSizeF(size())
        || m_drawn.devicePixelRatio() != ratio) {
        m_drawn = Scaled(picture, size(), ratio);
        m_drawnKey = picture.cacheKey();
    }
    QPainter painter(this);
    painter.drawPixmap(0, 0, m_drawn);
}
