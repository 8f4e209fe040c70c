#pragma once

#include "bird_flight.h"
#include "board_window.h"
#include "hunt.h"
#include "pause.h"

#include <QObject>

#include <vector>

class GameVoice;
class RandomSource;
class ReducedMotion;
class Runtime;

// The handlers of the board: start-up, a pick of one of the nine covers and
// "Prova Ancora". It owns the one hunt and the pause, and turns every result
// of the rules into changes of the window's widgets; it tells the voice what
// each pick said, and the voice decides whether to say it.
class BoardController : public QObject
{
    Q_OBJECT

public:
    static constexpr int MaxNestedPicks = 4; // see ProvaAncora()

    BoardController(BoardWindow &window, Runtime &runtime, RandomSource &random, GameVoice &voice,
                    const ReducedMotion &motion, QObject *parent = nullptr);

    // Start-up, once, before the window first shows.
    void Load();

    const Hunt &CurrentHunt() const { return m_hunt; }
    const Pause &CurrentPause() const { return m_pause; }

    // How many picks are being shown now, one inside the other.
    int NestedPicks() const { return int(m_picksShowing.size()); }
    // Whether a pick of the hunt now in play is still being shown.
    bool ShowingPickOfCurrentHunt() const;

private:
    void PickCover(int n);
    void ProvaAncora();

    bool JudgePick();
    void SayResult(Outcome outcome);
    void NewHunt();
    void DisableCovers();
    void EnableCovers();
    void ShowCovers();
    void ShowPicture(BoardWindow::Feed feed);              // into the image the table names
    void ShowPictureInSlot(BoardWindow::Feed feed, int n); // a slot's picture into slot n
    bool PauseFor(double seconds);

    BoardWindow &m_window;
    Runtime &m_runtime;
    RandomSource &m_random;
    GameVoice &m_voice;
    Hunt m_hunt;
    Pause m_pause;
    BirdFlight m_flight;
    int SearcherLeft = 0; // twips: where the searcher stands for this pick

    int m_huntNumber = 0;
    std::vector<int> m_picksShowing; // the hunt number of each pick being shown
};
