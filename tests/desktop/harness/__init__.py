"""What the desktop tests share: a private desktop session (session.py), the
game started in it and watched on screen (game.py, screen.py), its voice
heard (voice.py), a screen reader beside it (orca.py), what assistive
technology hears of it (player.py), where the focus belongs in switch play
and where a hunt goes next (focus.py), the game's own facts (facts.py), and
the scripts' common ending (script.py). run.py runs any command in such a
session, for the benchmark.

A script puts its own folder first on sys.path, then imports from here:

    sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
    from harness import script
    from harness.game import Game
    from harness.session import Session
"""
