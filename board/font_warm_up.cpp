#include "font_warm_up.h"

#include <QFontDatabase>
#include <QImage>
#include <QPainter>
#include <QStringList>

FontWarmUp::FontWarmUp(QList<QFont> firstFrameFonts)
    : m_thread([fonts = std::move(firstFrameFonts)] {
        QFontDatabase::families();
        // Drawn where no one sees it: the faces found for each font are
        // kept for the window's thread too.
        QImage scratch(64, 32, QImage::Format_ARGB32_Premultiplied);
        scratch.fill(Qt::transparent);
        QPainter painter(&scratch);
        for (const QFont &font : fonts) {
            painter.setFont(font);
            painter.drawText(0, 20, QStringLiteral("0123456789"));
        }
    })
{
}

FontWarmUp::~FontWarmUp()
{
    m_thread.join();
}
