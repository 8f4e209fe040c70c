#!/usr/bin/python3
"""The real game's voice, heard from the real stack: the game binary,
speech-dispatcher started on demand, espeak-ng, a sound server with one null
sink, all private to this test, and no screen reader.

    tst_voice.py GAME_BINARY               a hunt played by ear, then quiet ones
    tst_voice.py GAME_BINARY --no-service
    tst_voice.py GAME_BINARY --stand-in

The first presses a key 0.3 s after the window is drawn, before
speech-dispatcher runs, and hears it; then plays the hunt with the number
keys, steered only by the words speech-dispatcher was asked to say, and
checks for each pick that the words are the number and the hint or verdict,
asked in Italian, and that sound reached the sink right after the key while
it was silent before. Then nothing may be said or heard: after "Prova
Ancora", for a pick after M, and for a pick in a game started with
--no-voice, which must not even connect to speech-dispatcher. Last,
speech-dispatcher is ended mid-game and the next pick is heard again.
The second starts the game where speech-dispatcher cannot be reached or
started: it plays at once, and says so in at most one line. The third points
the game at a stand-in that never answers, then at one that answers slowly:
the covers open on time, and the process is gone within half a second of
its window being closed.
"""

import os
import signal
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from harness import script  # noqa: E402
from harness.facts import needed  # noqa: E402
from harness.game import Game  # noqa: E402
from harness.session import Session  # noqa: E402
from harness.voice import SpeechLog, Sound, StandIn, speech_dispatcher_pids  # noqa: E402

SILENT = 50        # RMS of 16-bit samples; the null sink gives exact zeros when quiet
SPEECH = 1000      # espeak-ng's words reach several thousand
SOUND_WITHIN = 1.5 # s from the key to the first sound of its words
SHOWN_WITHIN = 0.5 # s from the key to the cover opening on screen
# The same for a key 0.3 s after the window appears: the game is still
# decoding its pictures then, and speech-dispatcher is starting on the other
# core; under the sanitizers that takes longer.
FIRST_SHOWN_WITHIN = 1.0
# From the key to the first sound when speech-dispatcher has to start first:
# its own start, 1 to 2 s on a busy machine, is most of it. The benchmark
# measures this delay; here it must only be heard.
COLD_SOUND_WITHIN = 4.0
FIRST_PICK = 0.3   # s after the window is drawn: a child who clicks at once
GONE_WITHIN = 0.5  # s from closing the window to the process having ended


def quit_game(game, what="the game"):
    code = game.quit()
    if code != 0:
        script.fault(f"{what} ended with {code}")


def say_pick(game, sound, speech, n, what="pick", shown_within=SHOWN_WITHIN,
             sound_within=SOUND_WITHIN):
    """Presses cover n; returns the one text speech-dispatcher was asked to
    say for it once it has been heard (None, and a fault, otherwise)."""
    known = len(speech.said())
    # Words that came late, from cold, may still be ending: the key waits
    # for half a second of quiet, as a listening child would.
    deadline = time.monotonic() + 5
    while sound.loudness(time.monotonic() - 0.5, time.monotonic()) > SILENT:
        if time.monotonic() > deadline:
            script.fault(f"sound went on for 5 s before pressing {n}")
            break
        time.sleep(0.05)
    pressed, shown = game.pick(n)
    if shown is None or shown > shown_within:
        script.fault(f"cover {n} took {shown} s to open")
    said = speech.wait(lambda s: s.said()[known:], 5)
    listened = max(needed().pick_seconds, sound_within + 1.0)
    time.sleep(max(0.0, pressed + listened + 0.4 - time.monotonic()))
    if not said or len(said) != 1:
        script.fault(f"{what} {n}: speech-dispatcher was asked to say {said}")
        return None
    first = sound.first_sound(pressed, pressed + listened, SILENT)
    loud = sound.loudness(pressed, pressed + listened)
    if first is None or first - pressed > sound_within or loud < SPEECH:
        script.fault(f"{what} {n}: {said[0]!r} was not heard in time (first sound "
                     f"{None if first is None else round(first - pressed, 3)} s, loudness {loud:.0f})")
    else:
        print(f"{what} {n}: {said[0]!r}, heard {first - pressed:.2f} s after the key "
              f"(cover open after {shown:.3f} s), loudness {loud:.0f}")
    return said[0]


def play_by_ear(session, binary):
    facts = needed()
    sound = Sound(session)
    speech = SpeechLog(session)
    if speech_dispatcher_pids(session):
        script.fault("speech-dispatcher ran before the game")
    game = Game(session, binary)

    # The first pick comes right after the window appears, while the voice
    # is still connecting and speech-dispatcher starting: it is said all
    # the same.
    time.sleep(FIRST_PICK)
    low, high, attempts = 1, 9, 0
    picks = []  # (cover, words)
    n = 5
    while True:
        if picks:
            words = say_pick(game, sound, speech, n)
        else:
            words = say_pick(game, sound, speech, n, "first pick, from cold,", FIRST_SHOWN_WITHIN,
                             COLD_SOUND_WITHIN)
        if words is None:
            return
        attempts += 1
        picks.append((n, words))
        if words in facts.said_right(n):
            low = n + 1
        elif words in facts.said_left(n):
            high = n - 1
        else:
            if words != facts.said_found(n, attempts):
                script.fault(f"pick {n}, attempt {attempts}: {words!r} is neither a hint nor the verdict")
            break
        if low > high:
            script.fault(f"the hints led nowhere: {picks}")
            return
        n = (low + high) // 2

    if not speech.italian_chosen():
        script.fault("the game never asked speech-dispatcher for Italian")
    if speech.voices_listed():
        script.fault("the game asked for the list of every voice")
    # Every word went to the speech module in Italian.
    languages = speech.languages_spoken_in()
    if len(languages) < len(picks):
        script.fault(f"{len(picks)} picks said, {len(languages)} languages sent to the speech module")
    if any(not language.startswith("it") for language in languages):
        script.fault(f"spoken in {sorted(set(languages))}")
    print(f"spoken in {sorted(set(languages))}")

    # "Prova Ancora" has the focus after a find: Return presses it, silently.
    known = len(speech.said())
    pressed = time.monotonic()
    session.key("Return")
    time.sleep(3.0)
    if speech.said()[known:] or sound.loudness(pressed + 0.2, time.monotonic()) > SILENT:
        script.fault(f"\"Prova Ancora\" was followed by words: {speech.said()[known:]}")

    # M switches the voice off: the next pick shows and says nothing. It
    # can only show if "Prova Ancora" brought the covers back.
    session.key("m")
    time.sleep(0.3)
    pressed, shown = game.press_cover(5)
    time.sleep(facts.pick_seconds + 0.5)
    if shown is None:
        script.fault("after \"Prova Ancora\" and M, the pick did not show")
    if speech.said()[known:] or sound.loudness(pressed, time.monotonic()) > SILENT:
        script.fault(f"after M, a pick was said: {speech.said()[known:]}")
    quit_game(game)
    if game.errors():
        script.fault(f"the game wrote: {game.errors()}")

    # Started with --no-voice it plays without ever connecting.
    clients = speech.clients()
    game = Game(session, binary, ["--no-voice"])
    time.sleep(3.0)
    pressed, shown = game.press_cover(5)
    time.sleep(facts.pick_seconds + 0.5)
    if shown is None:
        script.fault("with --no-voice, the pick did not show")
    if speech.clients() != clients or speech.said()[known:]:
        script.fault("with --no-voice, the game connected to speech-dispatcher")
    if sound.loudness(pressed, time.monotonic()) > SILENT:
        script.fault("with --no-voice, sound was heard")
    quit_game(game, "with --no-voice, the game")
    if game.errors():
        script.fault(f"with --no-voice, the game wrote: {game.errors()}")

    # speech-dispatcher ends mid-game (a crash, a restart, an update): the
    # next pick starts it again and is said, with one line when the voice is
    # lost and one when it is back.
    game = Game(session, binary)
    if not speech.wait(lambda s: s.clients() > clients, 10):
        script.fault("the game did not connect to the running speech-dispatcher")
    for pid in speech_dispatcher_pids(session):
        os.kill(pid, signal.SIGTERM)
    deadline = time.monotonic() + 10
    while speech_dispatcher_pids(session):
        if time.monotonic() > deadline:
            script.fault("speech-dispatcher did not end")
            return
        time.sleep(0.05)
    # The new speech-dispatcher writes a log of its own.
    os.replace(speech.path, speech.path + ".before")
    time.sleep(1.0)
    words = say_pick(game, sound, speech, 5, "after speech-dispatcher ended, pick",
                     sound_within=COLD_SOUND_WITHIN)
    if words is not None and words not in facts.said_right(5) + facts.said_left(5) + (facts.said_found(5, 1),):
        script.fault(f"after speech-dispatcher ended, pick 5 was said as {words!r}")
    quit_game(game)
    errors = game.errors()
    print(f"the game wrote: {errors}")
    if len(errors) != 2 or "lost" not in errors[0] or "back" not in errors[1]:
        script.fault(f"not one line for the voice lost and one for it back: {errors}")


def pick_on_time(game, picks, label=""):
    """Presses each cover n after waiting the seconds given with it, and
    checks that it opens on time and the pick runs its course. The first is
    pressed right after the window appears."""
    for index, (n, wait) in enumerate(picks):
        within = FIRST_SHOWN_WITHIN if index == 0 else SHOWN_WITHIN
        time.sleep(wait)
        pressed, shown = game.pick(n)
        if shown is None or shown > within:
            script.fault(f"{label}cover {n} took {shown} s to open")
        else:
            print(f"{label}cover {n} opened {shown:.3f} s after its key")
        # The pick's pauses run from when it opened.
        time.sleep(max(0.0, pressed + (shown or 0.0) + needed().pick_seconds + 0.3 - time.monotonic()))


def stand_in(session, binary, behaviour):
    # A speech-dispatcher that hangs or crawls costs only the voice: the
    # covers open on time, and closing the window ends the process at once.
    server = StandIn(session, behaviour)
    game = Game(session, binary, extra_env={
        "SPEECHD_ADDRESS": server.address,
        "SPEECHD_CMD": os.path.join(session.root, "nowhere", "speech-dispatcher"),
    })
    pick_on_time(game, ((5, FIRST_PICK), (2, 0.0), (8, 0.0)), f"{behaviour} stand-in: ")
    if not server.lines:
        script.fault(f"{behaviour} stand-in: the game never connected to it")
    print(f"{behaviour} stand-in received {len(server.lines)} lines: {server.lines[:6]}, "
          f"words {server.spoken}")
    # Closed from the title bar while the voice waits for an answer.
    game.close_window()
    closed = time.monotonic()
    while game.process.poll() is None and time.monotonic() - closed < 10:
        time.sleep(0.005)
    gone = time.monotonic() - closed
    game.close_screen()
    server.close()
    if game.process.poll() is None:
        script.fault(f"{behaviour} stand-in: the game still ran 10 s after its window was closed")
        return
    print(f"{behaviour} stand-in: the process was gone {gone:.3f} s after its window was closed")
    if gone > GONE_WITHIN:
        script.fault(f"{behaviour} stand-in: the process took {gone:.3f} s to end after its window closed")
    if game.process.returncode != 0:
        script.fault(f"{behaviour} stand-in: the game ended with {game.process.returncode}")


def play_without_service(session, binary):
    # No speech-dispatcher to reach, and none that can be started.
    nowhere = os.path.join(session.root, "nowhere")
    game = Game(session, binary, extra_env={
        "SPEECHD_ADDRESS": f"unix_socket:{nowhere}/speechd.sock",
        "SPEECHD_CMD": os.path.join(nowhere, "speech-dispatcher"),
    })
    # The first pick as soon as the window is drawn, while the voice tries
    # to connect, the others after it gave up.
    pick_on_time(game, ((5, 0.4), (2, 0.0), (8, 2.0)))
    quit_game(game)
    errors = game.errors()
    print(f"the game wrote: {errors}")
    if len(errors) > 1 or (errors and "voice" not in errors[0]):
        script.fault(f"more than one line, or not about the voice: {errors}")


def main():
    binary, mode = script.arguments("GAME_BINARY", options=("--no-service", "--stand-in"))
    needed()  # the words said of each pick, and its pauses
    with Session(accessibility=False, speech=True) as session:
        if mode == "--no-service":
            play_without_service(session, binary)
        elif mode == "--stand-in":
            for behaviour in ("mute", "slow"):
                stand_in(session, binary, behaviour)
        else:
            play_by_ear(session, binary)
    if mode == "--no-service":
        script.finish("without speech-dispatcher the game played at once and said so in one line")
    elif mode == "--stand-in":
        script.finish("with a speech-dispatcher that never answers or answers slowly, the game played "
                      "on time and ended at once when closed")
    else:
        script.finish("every pick was said in Italian as it showed, the first one too, and again after "
                      "speech-dispatcher ended; nothing else was")


if __name__ == "__main__":
    main()
