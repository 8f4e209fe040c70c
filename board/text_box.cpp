#include "text_box.h"

#include <QAccessible>

TextBox::TextBox(QWidget *parent)
    : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignCenter);
    setFocusPolicy(Qt::NoFocus);
    setTextInteractionFlags(Qt::NoTextInteraction);
}

void TextBox::SetText(const QString &text)
{
    if (text == this->text())
        return;
    setText(text);
    // A box that shows is announced by its showing; one already on screen
    // that changes its words is announced by its new name.
    if (isVisible() && !text.isEmpty()) {
        QAccessibleEvent event(this, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&event);
    }
}
