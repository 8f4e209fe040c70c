/*
 * Keeps the state of one hunt and turns picks into a verdict or a hint word. The calls go
 * StartHunt, RegisterPick, then Judge, which relies on the attempts already counting the pick it
 * judges. StartHunt and each missed Judge take one number from the same source, so the order of
 * calls decides which draw serves what.
 */
#include "hunt.h"

#include "random_source.h"

#include <array>
#include <string_view>

namespace {

struct HintWords
{
    std::string_view toRight;
    std::string_view toLeft;
};

// Row n - 1 holds hint variant n. The apostrophe stands for the accent.
constexpr std::array<HintWords, Hunt::HintVariantCount> hintWords{{
    {"A DESTRA", "A SINISTRA"},
    {"DOPO", "PRIMA"},
    {"DI PIU'", "DI MENO"},
    {"MAGGIORE", "MINORE"},
    {"PIU' GRANDE", "PIU' PICCOLO"},
}};

} // namespace

std::string_view Hunt::HintWordFor(Outcome miss, int variant)
{
    // The index is not checked, so variant must lie in 1..HintVariantCount.
    const HintWords &row = hintWords[std::size_t(variant - 1)];
    return miss == Outcome::PrizeToRight ? row.toRight : row.toLeft;
}

std::string_view Hunt::VerdictFor(int attempts)
{
    if (attempts == 1)
        return "CHE FORTUNA!!";
    if (attempts > 1 && attempts <= 3)
        return "BRAVO!!";
    return "TROPPI TENTATIVI!!";
}

Hunt::Hunt(RandomSource &source)
    : m_source(source)
{
}

void Hunt::StartHunt()
{
    m_verdictText.clear();
    m_hintWord.clear();
    m_prizeSlot = DrawFrom1To(m_source, CoverCount);
    m_attempts = 0;
}

void Hunt::RegisterPick(int n)
{
    ++m_attempts;
    m_pickedSlot = n;
}

Outcome Hunt::Judge()
{
    if (m_pickedSlot == m_prizeSlot) {
        m_verdictText = VerdictFor(m_attempts);
        // The hint of an earlier miss must not stand beside the verdict.
        m_hintWord.clear();
        return Outcome::Found;
    }
    // Pick 3 with the prize under 7 gives PrizeToRight.
    const Outcome outcome = m_pickedSlot < m_prizeSlot ? Outcome::PrizeToRight : Outcome::PrizeToLeft;
    m_hintVariant = DrawFrom1To(m_source, HintVariantCount);
    m_hintWord = HintWordFor(outcome, m_hintVariant);
    return outcome;
}
