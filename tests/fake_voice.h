#pragma once

#include "voice.h"

#include <QStringList>

// A voice that records what it was asked to say, and each time it was
// silenced, in order.
class FakeVoice final : public Voice
{
public:
    QStringList said;
    int stops = 0;

    void Say(const QString &text) override { said << text; }
    void Stop() override { ++stops; }
};
