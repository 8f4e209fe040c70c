#pragma once

#include <thread>

// Reads the desktop's fonts in a thread of its own while the window's
// thread makes the window and waits for the session bus. Qt reads them
// when it first draws text, in the first frame: fontconfig's dozens of
// configuration files and the list of every font installed, the largest
// part of drawing that frame. Started first, it is done by then, or nearly:
// Qt's font database lets one thread at a time fill it, and the window's
// thread finds it filled.
//
// Made once the QApplication is, which the font database needs.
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
