#include "pick_warm_up.h"

#include "first_frame.h"

#include <QPainter>

PickWarmUp::PickWarmUp(QWidget *window, std::vector<PictureFeed> pictures,
                       std::vector<const QWidget *> texts)
    : QObject(window)
    , m_window(window)
    , m_pictures(std::move(pictures))
    , m_texts(std::move(texts))
{
    m_timer.setSingleShot(true);
    m_timer.setInterval(DelayMs);
    connect(&m_timer, &QTimer::timeout, this, &PickWarmUp::prepare);
    // The first time: once the window has drawn its first frame.
    AfterFirstFrame(window, this, [this] { Schedule(); });
}

void PickWarmUp::Schedule()
{
    if (!m_timer.isActive())
        m_timer.start();
}

void PickWarmUp::prepare()
{
    const qreal ratio = m_window->devicePixelRatioF();
    for (const PictureFeed &feed : m_pictures) {
        if (const QImage picture = feed.store->Picture(); !picture.isNull())
            ImageBox::Scaled(picture, feed.sprite->size(), ratio);
    }

    QImage scratch(QSize(64, 32) * ratio, QImage::Format_ARGB32_Premultiplied);
    scratch.setDevicePixelRatio(ratio);
    // Cleared first: text is blended over what lies beneath, and fresh image
    // memory holds whatever was there before.
    scratch.fill(Qt::transparent);
    QPainter painter(&scratch);
    for (const QWidget *text : m_texts) {
        painter.setFont(text->font());
        painter.drawText(0, 20, QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ!'"));
    }
}
