#pragma once

#include "voice.h"

#include <QStringList>

// A voice that records what it was asked to say (and which of it in
// passing), each time it was silenced, and each time it was asked to start
// connecting.
class FakeVoice final : public Voice
{
public:
    QStringList said;
    QStringList inPassing;
    int stops = 0;
    int starts = 0;

    void Start() override { ++starts; }
    void Say(const QString &text) override { said << text; }
    void SayInPassing(const QString &text) override
    {
        said << text;
        inPassing << text;
    }
    void Stop() override { ++stops; }
};
