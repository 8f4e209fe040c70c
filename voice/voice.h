#pragma once

#include <QString>

// What the board says aloud. The controller is handed one, as it is handed
// the clock: the game's own speaks through the desktop's speech service,
// tests record what would have been said.
class Voice
{
public:
    virtual ~Voice() = default;

    // Starts connecting to the speech service, so the first words need not
    // wait for it; returns at once. Words said before it start it too.
    virtual void Start() = 0;

    // Says a pick's words, whole: after another pick's words still being
    // said, and cutting short anything said in passing. Returns at once:
    // the words are spoken while the game goes on.
    virtual void Say(const QString &text) = 0;

    // Says `text` in passing, as where a scan's focus has come: after a
    // pick's words still being said, and cut short by whatever comes next.
    virtual void SayInPassing(const QString &text) = 0;

    // Falls silent at once.
    virtual void Stop() = 0;
};
