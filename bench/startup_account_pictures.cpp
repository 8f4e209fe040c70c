// The game's own pictures, decoded and scaled, for the account of start-up
// (startup_account.cpp): the benchmark's copy of the game is linked with
// --wrap for these two functions, so its calls come here first.
#include "built_in_picture.h"
#include "picture_scaling.h"

extern "C" {
void VilpStartupWatch(bool entering, const char *what);
QImage __real__Z18LoadBuiltInPictureRK7QString(const QString &name);
QImage __real__Z13ScaleSmoothlyRK6QImage5QSize(const QImage &picture, QSize target);

QImage __wrap__Z18LoadBuiltInPictureRK7QString(const QString &name)
{
    VilpStartupWatch(true, "pictures");
    QImage picture = __real__Z18LoadBuiltInPictureRK7QString(name);
    VilpStartupWatch(false, "pictures");
    return picture;
}

QImage __wrap__Z13ScaleSmoothlyRK6QImage5QSize(const QImage &picture, QSize target)
{
    VilpStartupWatch(true, "pictures");
    QImage scaled = __real__Z13ScaleSmoothlyRK6QImage5QSize(picture, target);
    VilpStartupWatch(false, "pictures");
    return scaled;
}
}
