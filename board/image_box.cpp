#include "image_box.h"

#include <QPainter>
#include <QPixmapCache>

ImageBox::ImageBox(QWidget *parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void ImageBox::SetPicture(const QImage &picture)
{
    if (picture.cacheKey() == m_picture.cacheKey())
        return;
    m_picture = picture;
    update();
}

void ImageBox::paintEvent(QPaintEvent *)
{
    if (m_picture.isNull())
        return;

    // The pictures are far larger than their places on screen. Scale each
    // one smoothly from its full-size source once per size and screen scale,
    // and keep the result: repaints during a pause then cost a plain copy,
    // and a 2x screen gets a sharp picture instead of a blown-up small one.
    const qreal ratio = devicePixelRatioF();
    const QSize target = (QSizeF(size()) * ratio).toSize();
    const QString key = QStringLiteral("vilp-%1-%2x%3")
                            .arg(m_picture.cacheKey())
                            .arg(target.width())
                            .arg(target.height());
    QPixmap scaled;
    if (!QPixmapCache::find(key, &scaled)) {
        scaled = QPixmap::fromImage(
            m_picture.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
        QPixmapCache::insert(key, scaled);
    }
    scaled.setDevicePixelRatio(ratio);

    QPainter painter(this);
    painter.drawPixmap(0, 0, scaled);
}
