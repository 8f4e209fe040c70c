#pragma once

// How long the game waits for a desktop service's answer on the session or
// the accessibility bus, in milliseconds. A portal busy starting may take a
// moment; a service that has not answered by then is taken to say nothing:
// no screen reader (none could be working through a bus that hangs), no
// wish for less motion. Nothing waits on the window's thread meanwhile.
constexpr int DesktopAnswerWithinMs = 5000;
