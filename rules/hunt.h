#pragma once

#include <string>
#include <string_view>

class RandomSource;

enum class Outcome {
    Found,        // the pick is the prize's cover
    PrizeToRight, // the prize lies under a higher-numbered cover
    PrizeToLeft,  // the prize lies under a lower-numbered cover
};

// One hunt: where the prize hides, how many picks were made and what the last
// pick earned. Covers are numbered 1..9 from left to right.
class Hunt
{
public:
    static constexpr int CoverCount = 9;
    static constexpr int HintVariantCount = 5;

    // The rules' two tables, the one place their texts are written: the
    // hint word of a variant (1..HintVariantCount) for a miss with the prize
    // to the right or to the left, and the verdict of a find on a given
    // attempt (1 or more).
    static std::string_view HintWordFor(Outcome miss, int variant);
    static std::string_view VerdictFor(int attempts);

    explicit Hunt(RandomSource &source);

    // Hides a new prize: empties both texts, zeroes the attempts. One draw.
    void StartHunt();
    // Counts a pick of cover n (1..9). No draw.
    void RegisterPick(int n);
    // Judges the last pick; a miss draws a hint word, a find draws nothing.
    Outcome Judge();

    int PrizeSlot() const { return m_prizeSlot; }
    int Attempts() const { return m_attempts; }
    int PickedSlot() const { return m_pickedSlot; }
    int HintVariant() const { return m_hintVariant; }
    const std::string &VerdictText() const { return m_verdictText; }
    const std::string &HintWord() const { return m_hintWord; }

private:
    RandomSource &m_source;
    int m_prizeSlot = 1;
    int m_attempts = 0;
    int m_pickedSlot = 1;
    int m_hintVariant = 1;
    std::string m_verdictText;
    std::string m_hintWord;
};
