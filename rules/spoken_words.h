#pragma once

#include "hunt.h"

#include <string>

// What is said aloud when a pick shows its result: the number of the cover,
// then the hint word or the verdict, written for the ear. "cinque... più
// grande" for a miss, "sette! che fortuna!" for a find. The boxes on screen
// keep their own spelling; here the apostrophe that stands for an accent
// becomes the accented letter, so a voice says "più" and not "piu apostrofo".
// The words come from the tables in hunt.cpp: upper-case ASCII, as every text
// of the game but the window's caption. The result is UTF-8.
std::string SpokenWords(int cover, Outcome outcome, const std::string &hintWord,
                        const std::string &verdict);

// A cover's number alone, as it is said when the focus comes to it in a scan:
// "cinque".
std::string SpokenNumber(int cover);
