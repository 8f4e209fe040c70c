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
    // The accessible name says which box this is; the description carries
    // what it says now.
    setAccessibleDescription(text);
    if (isVisible())
        announce();
}

void TextBox::showEvent(QShowEvent *event)
{
    QLabel::showEvent(event);
    announce();
}

void TextBox::announce()
{
    if (text().isEmpty())
        return;
    QAccessibleEvent event(this, QAccessible::Alert);
    QAccessible::updateAccessibility(&event);
}
