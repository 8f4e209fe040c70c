#include "pick_warm_up.h"

#include "board_window.h"
#include "image_box.h"
#include "text_box.h"

#include <QEvent>
#include <QPainter>
#include <QPushButton>

PickWarmUp::PickWarmUp(BoardWindow *window)
    : QObject(window)
    , m_window(window)
{
    m_timer.setSingleShot(true);
    m_timer.setInterval(DelayMs);
    connect(&m_timer, &QTimer::timeout, this, &PickWarmUp::prepare);
    // The first time: once the window first paints.
    window->installEventFilter(this);
}

void PickWarmUp::Schedule()
{
    if (!m_timer.isActive())
        m_timer.start();
}

bool PickWarmUp::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window && event->type() == QEvent::Paint) {
        m_window->removeEventFilter(this);
        Schedule();
    }
    return QObject::eventFilter(watched, event);
}

void PickWarmUp::prepare()
{
    const qreal ratio = m_window->devicePixelRatioF();
    const QSize searcher = m_window->Image16()->size();
    const QSize bird = m_window->Image17()->size();
    for (ImageBox *store : {m_window->Image14(), m_window->Image20()})
        ImageBox::Scaled(store->Picture(), searcher, ratio);
    for (ImageBox *store : {m_window->Image15(), m_window->Image19()})
        ImageBox::Scaled(store->Picture(), bird, ratio);
    ImageBox::Scaled(m_window->Image10()->Picture(), m_window->Slot(1)->size(), ratio);

    QImage scratch(QSize(64, 32) * ratio, QImage::Format_ARGB32_Premultiplied);
    scratch.setDevicePixelRatio(ratio);
    // Cleared first: text is blended over what lies beneath, and fresh image
    // memory holds whatever was there before.
    scratch.fill(Qt::transparent);
    QPainter painter(&scratch);
    for (QWidget *text : {static_cast<QWidget *>(m_window->Text1()),
                          static_cast<QWidget *>(m_window->Text2()),
                          static_cast<QWidget *>(m_window->Command10())}) {
        painter.setFont(text->font());
        painter.drawText(0, 20, QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ!'"));
    }
}
