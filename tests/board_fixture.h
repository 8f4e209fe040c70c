#pragma once

#include "application_look.h"
#include "board_controller.h"
#include "board_window.h"
#include "cover_button.h"
#include "fake_runtime.h"
#include "fake_voice.h"
#include "game_voice.h"
#include "pick_timing.h"
#include "image_box.h"
#include "scripted_source.h"
#include "speaker_button.h"
#include "text_box.h"

#include <QPushButton>
#include <QTest>
#include <QWindow>

// The rules' words as the board shows them: a hint word of a miss (the
// board draws variant 1 unless a test pushes another), and a verdict.
inline QString HintShown(Outcome towards, int variant = 1)
{
    const std::string_view word = Hunt::HintWordFor(towards, variant);
    return QString::fromUtf8(word.data(), qsizetype(word.size()));
}
inline QString VerdictShown(int attempts)
{
    const std::string_view verdict = Hunt::VerdictFor(attempts);
    return QString::fromUtf8(verdict.data(), qsizetype(verdict.size()));
}

// A left click where a child would click: at the middle of the widget,
// delivered to the window, which routes it to whatever lies there.
inline void ClickOn(BoardWindow &window, QWidget *widget)
{
    const QPoint at = widget->mapTo(&window, widget->rect().center());
    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, at);
}

// The real window, controller and voice on virtual time with scripted
// chance, a fake speech service and a desktop that asks for nothing.
struct Board
{
    FakeRuntime runtime;
    ScriptedSource random;
    FakeVoice voice;
    GameVoice gameVoice;
    FakeReducedMotion motion;
    BoardWindow window;
    BoardController controller{window, runtime, random, gameVoice, motion};

    // Hides the first prize under `prize`; hint draws then take variant 1.
    // The voice starts as main starts it: on, or off for --no-voice; the
    // desktop has said it runs no screen reader.
    explicit Board(int prize = 5, bool voiceOn = true)
        : random({ScriptedSource::Prize(prize)})
        , gameVoice(voice, voiceOn)
    {
        gameVoice.ShowOn(window.Speaker());
        gameVoice.SetScreenReader(ScreenReaderWatch::Status::Absent);
        controller.Load();
        window.show();
        if (!QTest::qWaitForWindowExposed(&window))
            qFatal("the board window was never exposed");
        // The credit line comes in the frame after the first.
        const auto *credit = window.findChild<QWidget *>(QStringLiteral("Label1"));
        if (!QTest::qWaitFor([credit] { return credit->updatesEnabled(); }))
            qFatal("the board window never drew its credit line");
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
