#pragma once

#include <QImage>
#include <QString>

// One of the game's built-in pictures, by its file name ("prize.gif"),
// decoded 8-bit indexed by the game's own GIF decoder (gif_picture.h). The
// pictures are built into the program: a missing or unreadable one is a
// broken build, and ends it.
QImage LoadBuiltInPicture(const QString &name);
