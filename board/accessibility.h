#pragma once

// How the board's own widgets present themselves to assistive technology.
//
// A text box is a notification whose name is the word it shows, so a screen
// reader speaks a hint or a verdict when its box appears, and can read it
// again while it stays. An image is a graphic named for what it shows ("La
// Vilp", "Vuoto", "Cercatore", "Uccellino").
//
// Installed once, before the first of those widgets is asked for its
// interface; the window does it when it is built.
void InstallBoardAccessibility();
