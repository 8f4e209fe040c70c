#include "accessibility.h"

#include "image_box.h"
#include "text_box.h"

#include <QAccessibleWidget>

namespace {

// The box's own name ("Suggerimento a destra") becomes the description: a
// screen reader then says the word first and where it stands after it.
//
// A box is announced by showing as a notification, on every release: Orca
// 43 (Debian 12, Qt 6.4), 48 (Debian 13, Qt 6.8) and 51 (Debian 14, Qt
// 6.11) all say "notification", then its name and description, as it
// shows. The announcement event Qt has from 6.8 on would make Orca say the
// word a second time, so it is not sent.
class TextBoxAccessible final : public QAccessibleWidget
{
public:
    explicit TextBoxAccessible(TextBox *box)
        : QAccessibleWidget(box, QAccessible::Notification)
    {
    }

    QString text(QAccessible::Text t) const override
    {
        const auto *box = static_cast<const TextBox *>(widget());
        switch (t) {
        case QAccessible::Name:
            return box->Text();
        case QAccessible::Description:
            return box->accessibleName();
        default:
            return QAccessibleWidget::text(t);
        }
    }
};

class ImageBoxAccessible final : public QAccessibleWidget
{
public:
    explicit ImageBoxAccessible(ImageBox *image)
        : QAccessibleWidget(image, QAccessible::Graphic)
    {
    }
};

QAccessibleInterface *boardInterfaces(const QString &className, QObject *object)
{
    if (className == QLatin1String("TextBox"))
        return new TextBoxAccessible(static_cast<TextBox *>(object));
    if (className == QLatin1String("ImageBox"))
        return new ImageBoxAccessible(static_cast<ImageBox *>(object));
    return nullptr;
}

} // namespace

void InstallBoardAccessibility()
{
    static const bool installed = [] {
        QAccessible::installFactory(boardInterfaces);
        return true;
    }();
    Q_UNUSED(installed);
}
