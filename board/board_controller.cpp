#include "board_controller.h"

#include "board_window.h"
#include "cover_button.h"
#include "game_voice.h"
#include "image_box.h"
#include "pick_timing.h"
#include "random_source.h"
#include "runtime.h"
#include "spoken_words.h"
#include "text_box.h"

#include <QPushButton>

#include <algorithm>

BoardController::BoardController(BoardWindow &window, Runtime &runtime, RandomSource &random,
                                 GameVoice &voice, const ReducedMotion &motion, QObject *parent)
    : QObject(parent)
    , m_window(window)
    , m_runtime(runtime)
    , m_random(random)
    , m_voice(voice)
    , m_hunt(random)
    , m_pause(runtime)
    , m_flight(window, runtime, motion)
{
    m_pause.SetMotion(&m_flight);
    for (int n = 1; n <= BoardWindow::CoverCount; ++n)
        connect(m_window.Cover(n), &QAbstractButton::clicked, this, [this, n] { PickCover(n); });
    connect(m_window.Command10(), &QPushButton::clicked, this, &BoardController::ProvaAncora);
    connect(&m_window, &BoardWindow::closing, this, [this] { m_pause.StopAll(); });
}

void BoardController::Load()
{
    m_random.SeedFromTimeOfDay(m_runtime.ClockSeconds());
    NewHunt();
}

bool BoardController::ShowingPickOfCurrentHunt() const
{
    return std::find(m_picksShowing.begin(), m_picksShowing.end(), m_huntNumber)
        != m_picksShowing.end();
}

// The covers stay disabled while a pick is shown, so the only click that can
// arrive inside one of its pauses is "Prova Ancora" after a find. That click
// brings back fresh covers, and a pick of one of them runs here again, nested
// inside the interrupted pick; once that nested pick has ended, the covers it
// enabled can start another inside what is left of the interrupted pick's
// pauses. Either way nesting starts with a find followed by "Prova Ancora"
// inside a pause, and ProvaAncora() caps it.
void BoardController::PickCover(int n)
{
    m_picksShowing.push_back(m_huntNumber);
    struct Done
    {
        std::vector<int> &picks;
        ~Done() { picks.pop_back(); }
    } done{m_picksShowing};

    m_window.HoldFocus();
    DisableCovers();
    SearcherLeft = BoardWindow::CoverLeft(n);
    m_hunt.RegisterPick(n);
    m_window.Cover(n)->hide();
    m_window.Slot(n)->show();
    if (!JudgePick())
        return;
    if (!PauseFor(PickTiming::CoversBackSeconds))
        return;
    // The covers come back only while the prize of the hunt now in play is
    // still hidden. After a find they stay disabled until "Prova Ancora":
    // another pick could only be counted against a prize already found. If
    // "Prova Ancora" was clicked during this pick's pauses, a new hunt is in
    // play with its prize hidden, and its covers are enabled as usual.
    if (m_hunt.VerdictText().empty()) {
        EnableCovers();
        // Near the last pick of the hunt now in play, which is this one
        // unless a pick nested in this one's pauses came later, on the side
        // its hint pointed to. A hunt with no pick yet gave no hint.
        BoardWindow::Side side = BoardWindow::Side::Either;
        if (m_hunt.Attempts() > 0)
            side = m_hunt.PrizeSlot() < m_hunt.PickedSlot() ? BoardWindow::Side::Left
                                                            : BoardWindow::Side::Right;
        m_window.FocusNear(m_hunt.PickedSlot(), side);
    } else {
        // Only now, as after a hint: a screen reader that takes focus moves
        // before other news would say "Prova Ancora" before the verdict if
        // the focus moved as the verdict showed.
        m_window.PlaceFocus(m_window.Command10());
    }
}

// Returns false when the window closed during the pause.
bool BoardController::JudgePick()
{
    ImageBox *searcher = m_window.Image16();
    ShowPicture(BoardWindow::Feed::Searcher);
    searcher->show();
    m_window.MoveTwips(searcher, SearcherLeft, BoardWindow::SearcherTop);

    TextBox *const boxes[] = {m_window.Text1(), m_window.Text2(), m_window.Text3()};
    for (TextBox *box : boxes)
        box->SetText(QString());

    const Outcome outcome = m_hunt.Judge();
    switch (outcome) {
    case Outcome::Found:
        DisableCovers();
        m_window.Command10()->show();
        ShowPicture(BoardWindow::Feed::SearcherWithPrize);
        break;
    case Outcome::PrizeToRight:
        m_window.Text3()->SetText(QString::fromStdString(m_hunt.HintWord()));
        ShowPicture(BoardWindow::Feed::BirdRight);
        m_window.Image17()->show();
        m_flight.Start(/*towardsRight=*/true);
        break;
    case Outcome::PrizeToLeft:
        m_window.Text1()->SetText(QString::fromStdString(m_hunt.HintWord()));
        ShowPicture(BoardWindow::Feed::BirdLeft);
        m_window.Image17()->show();
        m_flight.Start(/*towardsRight=*/false);
        break;
    }
    m_window.Text2()->SetText(QString::fromStdString(m_hunt.VerdictText()));

    for (TextBox *box : boxes) {
        if (!box->Text().isEmpty())
            box->show();
    }
    SayResult(outcome);

    if (!PauseFor(PickTiming::ShowResultSeconds))
        return false;

    // The verdict box is left alone: a verdict stays until "Prova Ancora".
    m_window.Text1()->hide();
    m_window.Text3()->hide();
    m_window.Image17()->hide();
    // A find never showed the bird, and leaves it as it was.
    if (outcome != Outcome::Found)
        m_flight.Stop();
    searcher->hide();
    return true;
}

// The number and the hint or verdict, as they show.
void BoardController::SayResult(Outcome outcome)
{
    m_voice.SayPick(QString::fromStdString(
        SpokenWords(m_hunt.PickedSlot(), outcome, m_hunt.HintWord(), m_hunt.VerdictText())));
}

// Can run inside a pick's pause, right after its find.
void BoardController::ProvaAncora()
{
    m_window.Text2()->hide();
    m_window.Text3()->hide();
    // Each "Prova Ancora" inside a pause lets one more pick nest inside the
    // running ones. At MaxNestedPicks the new covers are shown but stay
    // disabled; the interrupted pick enables them when it ends, a pick's
    // length at most later, since the new prize is still hidden. So the nesting, and
    // with it the stack, never grows past MaxNestedPicks picks.
    if (NestedPicks() < MaxNestedPicks)
        EnableCovers();
    ShowCovers();
    NewHunt();
    // The focus leaves "Prova Ancora" before it hides, so Qt does not walk
    // it to the first cover on the way.
    m_window.FocusNear(m_hunt.PickedSlot());
    m_window.Command10()->hide();
}

void BoardController::NewHunt()
{
    m_hunt.StartHunt();
    ++m_huntNumber;
    for (int n = 1; n <= BoardWindow::CoverCount; ++n) {
        ShowPictureInSlot(BoardWindow::Feed::NoPicture, n);
        m_window.Slot(n)->setAccessibleName(BoardWindow::EmptySlotName);
    }
    ShowPictureInSlot(BoardWindow::Feed::Prize, m_hunt.PrizeSlot());
    m_window.Slot(m_hunt.PrizeSlot())->setAccessibleName(BoardWindow::PrizeName);
}

void BoardController::DisableCovers()
{
    for (int n = 1; n <= BoardWindow::CoverCount; ++n)
        m_window.Cover(n)->setEnabled(false);
}

void BoardController::EnableCovers()
{
    for (int n = 1; n <= BoardWindow::CoverCount; ++n)
        m_window.Cover(n)->setEnabled(true);
}

void BoardController::ShowCovers()
{
    for (int n = 1; n <= BoardWindow::CoverCount; ++n)
        m_window.Cover(n)->show();
}

// Sets an image's picture to its store's, as the window's table pairs them.
void BoardController::ShowPicture(BoardWindow::Feed feed)
{
    m_window.FeedOf(feed).Show();
}

void BoardController::ShowPictureInSlot(BoardWindow::Feed feed, int n)
{
    m_window.Slot(n)->SetPictureOf(*m_window.FeedOf(feed).store);
}

bool BoardController::PauseFor(double seconds)
{
    m_pause.PauseLength = seconds;
    return m_pause.Run();
}
