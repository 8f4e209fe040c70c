/*
 * Runs one font library call per object, in a thread that the destructor joins.
 */
#include "font_warm_up.h"

#include <QFontDatabase>
#include <QStringList>

#include <fontconfig/fontconfig.h>

FontWarmUp::FontWarmUp()
    : m_thread([] { QFontDatabase::families(); })
{
}

FontWarmUp::~FontWarmUp()
{
    m_thread.join();
}

FontConfigurationRead::FontConfigurationRead()
    : m_thread([] { FcInit(); })
{
}

FontConfigurationRead::~FontConfigurationRead()
{
    Wait();
}

void FontConfigurationRead::Wait()
{
    // The destructor may follow an explicit Wait(), and a second join would throw.
    if (m_thread.joinable())
        m_thread.join();
}
