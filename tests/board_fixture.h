#pragma once

#include "application_look.h"
#include "board_controller.h"
#include "board_window.h"
#include "cover_button.h"
#include "fake_runtime.h"
#include "fake_voice.h"
#include "image_box.h"
#include "scripted_source.h"
#include "text_box.h"

#include <QPushButton>
#include <QTest>
#include <QWindow>

// A left click where a child would click: at the middle of the widget,
// delivered to the window, which routes it to whatever lies there.
inline void ClickOn(BoardWindow &window, QWidget *widget)
{
    const QPoint at = widget->mapTo(&window, widget->rect().center());
    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, at);
}

// The real window and controller on virtual time with scripted chance.
struct Board
{
    FakeRuntime runtime;
    ScriptedSource random;
    FakeVoice voice;
    BoardWindow window;
    BoardController controller{window, runtime, random, voice};

    // Hides the first prize under `prize`; hint draws then take variant 1.
    // The voice starts as main starts it: on, or off for --no-voice.
    explicit Board(int prize = 5, bool voiceOn = true)
        : random({ScriptedSource::For(prize, 9)})
    {
        window.SetVoiceOn(voiceOn);
        controller.Load();
        window.show();
        if (!QTest::qWaitForWindowExposed(&window))
            qFatal("the board window was never exposed");
    }

    const Hunt &hunt() const { return controller.CurrentHunt(); }

    void clickOn(QWidget *widget) { ClickOn(window, widget); }
    void pick(int n) { clickOn(window.Cover(n)); }
    void provaAncora() { clickOn(window.Command10()); }

    bool coversEnabled() const
    {
        for (int n = 1; n <= BoardWindow::CoverCount; ++n) {
            if (!window.Cover(n)->isEnabled())
                return false;
        }
        return true;
    }
    bool anyCoverEnabled() const
    {
        for (int n = 1; n <= BoardWindow::CoverCount; ++n) {
            if (window.Cover(n)->isEnabled())
                return true;
        }
        return false;
    }
    QString hiddenCovers() const
    {
        QString hidden;
        for (int n = 1; n <= BoardWindow::CoverCount; ++n) {
            if (window.Cover(n)->isHidden())
                hidden += QString::number(n);
        }
        return hidden;
    }
};
