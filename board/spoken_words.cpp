#include "spoken_words.h"

#include <array>

namespace {

const std::array<const char *, Hunt::CoverCount> numberWords{
    "uno", "due", "tre", "quattro", "cinque", "sei", "sette", "otto", "nove",
};

// The boxes are written in capitals with a typewriter's apostrophe for an
// accent on the last vowel ("PIU'"). Voices may spell out a word in
// capitals letter by letter, and read the apostrophe as a pause or a
// word, so the words are said in small letters with the accent restored.
QString forTheEar(const QString &boxText)
{
    static const QString plain = QStringLiteral("aeiou");
    static const QString grave = QStringLiteral("\u00e0\u00e8\u00ec\u00f2\u00f9");
    QString words = boxText.toLower();
    for (qsizetype i = 1; i < words.size(); ++i) {
        const bool endsWord = i + 1 == words.size() || !words.at(i + 1).isLetter();
        const qsizetype vowel = plain.indexOf(words.at(i - 1));
        if (words.at(i) == QLatin1Char('\'') && endsWord && vowel >= 0) {
            words[i - 1] = grave.at(vowel);
            words.remove(i, 1);
        }
    }
    // "BRAVO!!" shouts on screen; one "!" is enough for a voice.
    while (words.contains(QStringLiteral("!!")))
        words.replace(QStringLiteral("!!"), QStringLiteral("!"));
    return words.trimmed();
}

} // namespace

QString SpokenWords(int cover, Outcome outcome, const QString &hintWord, const QString &verdict)
{
    if (cover < 1 || cover > Hunt::CoverCount)
        return QString();
    const QString number = QString::fromLatin1(numberWords[std::size_t(cover - 1)]);
    if (outcome == Outcome::Found) {
        QString said = forTheEar(verdict);
        if (said.isEmpty())
            return number;
        if (!said.endsWith(QLatin1Char('!')))
            said += QLatin1Char('!');
        return number + QStringLiteral("! ") + said;
    }
    const QString hint = forTheEar(hintWord);
    // A short pause after the number lets the hint stand out as its own word.
    return hint.isEmpty() ? number : number + QStringLiteral("... ") + hint;
}
