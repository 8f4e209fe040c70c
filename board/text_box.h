#pragma once

#include <QLabel>

// A display-only text box: it shows a word or a verdict, takes no focus and
// cannot be edited, yet reads as normal dark text. Assistive technology sees
// it as a notification whose name is the text it shows (see accessibility.h).
class TextBox : public QLabel
{
    Q_OBJECT

public:
    explicit TextBox(QWidget *parent);

    QString Text() const { return text(); }
    void SetText(const QString &text);
};
