#include "spoken_words.h"

#include <array>
#include <cctype>
#include <string_view>

namespace {

const std::array<const char *, Hunt::CoverCount> numberWords{
    "uno", "due", "tre", "quattro", "cinque", "sei", "sette", "otto", "nove",
};

bool isLetter(char c)
{
    return std::isalpha(static_cast<unsigned char>(c)) != 0;
}

// The vowel with a grave accent, in UTF-8, or nothing for another letter.
std::string_view withGrave(char vowel)
{
    switch (vowel) {
    case 'a': return "\u00e0";
    case 'e': return "\u00e8";
    case 'i': return "\u00ec";
    case 'o': return "\u00f2";
    case 'u': return "\u00f9";
    default: return {};
    }
}

// The boxes are written in capitals with a typewriter's apostrophe for an
// accent on the last vowel ("PIU'"). Voices may spell out a word in
// capitals letter by letter, and read the apostrophe as a pause or a
// word, so the words are said in small letters with the accent restored.
std::string forTheEar(const std::string &boxText)
{
    std::string words;
    for (std::size_t i = 0; i < boxText.size(); ++i) {
        const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(boxText[i])));
        const bool endsWord = i + 1 == boxText.size() || !isLetter(boxText[i + 1]);
        const char previous = words.empty() ? '\0' : words.back();
        if (c == '\'' && endsWord && !withGrave(previous).empty()) {
            words.pop_back();
            words += withGrave(previous);
            continue;
        }
        // "BRAVO!!" shouts on screen; one "!" is enough for a voice.
        if (c == '!' && previous == '!')
            continue;
        words += c;
    }
    const std::size_t first = words.find_first_not_of(' ');
    if (first == std::string::npos)
        return {};
    return words.substr(first, words.find_last_not_of(' ') - first + 1);
}

} // namespace

std::string SpokenNumber(int cover)
{
    if (cover < 1 || cover > Hunt::CoverCount)
        return {};
    return numberWords[std::size_t(cover - 1)];
}

std::string SpokenWords(int cover, Outcome outcome, const std::string &hintWord,
                        const std::string &verdict)
{
    const std::string number = SpokenNumber(cover);
    if (number.empty())
        return {};
    if (outcome == Outcome::Found) {
        std::string said = forTheEar(verdict);
        if (said.empty())
            return number;
        if (said.back() != '!')
            said += '!';
        return number + "! " + said;
    }
    const std::string hint = forTheEar(hintWord);
    // A short pause after the number lets the hint stand out as its own word.
    return hint.empty() ? number : number + "... " + hint;
}
