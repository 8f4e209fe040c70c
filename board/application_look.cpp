#include "application_look.h"

#include <QApplication>
#include <QFont>

void PrepareApplicationLook()
{
    QApplication::setStyle(QStringLiteral("Fusion"));
    // Neither name is known to fontconfig on a Linux desktop.
    QFont::insertSubstitution(QStringLiteral("Garamond"), QStringLiteral("EB Garamond"));
    QFont::insertSubstitutions(QStringLiteral("MS Sans Serif"),
                               {QStringLiteral("DejaVu Sans"), QStringLiteral("Liberation Sans"),
                                QStringLiteral("Sans Serif")});
}
