#pragma once

#include <QLabel>

// A display-only text box: it shows a word or a verdict, takes no focus and
// cannot be edited, yet reads as normal dark text. When it shows a text,
// assistive technology is told, so the hint can be heard as well as seen.
class TextBox : public QLabel
{
    Q_OBJECT

public:
    explicit TextBox(QWidget *parent);

    QString Text() const { return text(); }
    void SetText(const QString &text);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void announce();
};
