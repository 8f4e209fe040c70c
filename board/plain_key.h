#pragma once

#include <QKeyEvent>

// A key pressed without Ctrl, Alt or Meta: a game key or a switch's. With
// one of those it is a shortcut, and goes where it would go in any window.
// Shift and the keypad's mark are the key's own.
inline bool IsPlainKey(const QKeyEvent &event)
{
    return !(event.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
}
