#pragma once

#include <thread>

// Reads the desktop's fonts in a thread of its own while the window's
// thread makes the window and waits for the session bus. Qt reads them
// when it first draws text, in the first frame: fontconfig's dozens of
// configuration files and the list of every font installed, the largest
// part of drawing that frame. Qt keeps the list for every thread, and lets
// one thread at a time fill it: started early, it is done by the time the
// window's thread draws, or nearly, and that thread finds it filled.
// (Drawing the first frame's fonts there too, so that the faces standing
// in for them were found, gained nothing measurable: each thread loads
// its own.)
//
// Made once the QApplication is, which the font database needs, and once
// the application's font substitutions are in place.
class FontWarmUp
{
public:
    FontWarmUp();
    // Waits for the thread, long done by the time the window closes.
    ~FontWarmUp();

    FontWarmUp(const FontWarmUp &) = delete;
    FontWarmUp &operator=(const FontWarmUp &) = delete;

private:
    std::thread m_thread;
};

// Reads fontconfig's configuration, the larger part of the fonts' time,
// sooner still: in a thread from main()'s first lines, while the
// QApplication connects to the window system. For the setup window, whose
// first frame is nearly all text and whose thread has nothing else to do
// meanwhile: its first frame comes 2 ms sooner. Not for the game, whose
// window's thread, making the X connection and loading plugins beside it,
// was held back more than it gained (1.4 ms later).
class FontConfigurationRead
{
public:
    FontConfigurationRead();
    ~FontConfigurationRead();

    // Waits for the configuration. Called before the FontWarmUp is made:
    // fontconfig lets two threads read it at once, each for itself, and
    // keeps one.
    void Wait();

    FontConfigurationRead(const FontConfigurationRead &) = delete;
    FontConfigurationRead &operator=(const FontConfigurationRead &) = delete;

private:
    std::thread m_thread;
};
