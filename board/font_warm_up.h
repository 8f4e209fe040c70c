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
