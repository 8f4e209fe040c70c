#pragma once

#include <QObject>

class QWidget;

// Marks a window with Qt::WA_KeyboardFocusChange while the keyboard is in
// use, from a key press until the next click, and clears it again. Qt's
// styles draw a focus ring only while it is set, and so do the covers: a
// child playing with the mouse never sees a ring jump to a cover they did
// not touch.
//
// Keys and clicks reach the focused button before the window, so it watches
// them all, application-wide.
class KeyboardInUse : public QObject
{
    Q_OBJECT

public:
    explicit KeyboardInUse(QWidget *window);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *m_window;
};
