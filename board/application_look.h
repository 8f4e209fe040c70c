#pragma once

// Settings the whole application shares, made once before the window is
// built: the Fusion style, so "Prova Ancora" looks the same on every desktop,
// and the nearest installed faces for the fonts the board names.
void PrepareApplicationLook();
