#!/usr/bin/env bash
# scripts/setup.sh never installs what would remove a package; it stops with
# one line naming the package wanted and the one it would remove. That line
# is read from apt-get -s's plan: these plans are apt's own words, as it
# prints them for a PipeWire desktop asked for PulseAudio and the other way
# round. A line that names the wrong package sends a contributor looking
# for the wrong conflict.
set -uo pipefail
source "$(dirname "$0")/../../scripts/setup.sh"

faults=0
expect() {
    local name=$1 want=$2 got
    shift 2
    got=$(vilp_removal_line "${@:2}" <<<"$1")
    if [ "$got" != "$want" ]; then
        echo "FAULT: $name"
        echo "  wanted: $want"
        echo "  got:    $got"
        faults=$((faults + 1))
    else
        echo "ok: $name"
    fi
}

# apt-get build-dep -s, which will not remove, says why it cannot go on.
complaint='Reading package lists...
Some packages could not be installed. This may mean that you have
The following information may help to resolve the situation:

The following packages have unmet dependencies:
 pipewire-alsa : Conflicts: pulseaudio but 16.1+dfsg1-2+b1 is to be installed
 pipewire-audio : Conflicts: pulseaudio but 16.1+dfsg1-2+b1 is to be installed
E: Error, pkgProblemResolver::Resolve generated breaks, this may be caused by held packages.'
expect "build-dep on a PipeWire desktop: apt's complaint" \
    "Not installed: pulseaudio would remove pipewire-alsa, which this machine has; install pulseaudio yourself if that is what you want" \
    "$complaint"

# apt-get install -s plans removals; which package conflicts with which is
# in the archive's own Conflicts fields (pipewire-audio: pulseaudio), so
# these need the machine's package lists.
if apt-cache show --no-all-versions pipewire-audio 2>/dev/null | grep -q '^Conflicts:.*pulseaudio'; then
    expect "install pulseaudio on a PipeWire desktop: the package asked for, not one it brings" \
        "Not installed: pulseaudio would remove pipewire-audio, which this machine has; install pulseaudio yourself if that is what you want" \
        $'Inst libpulsedsp (16.1+dfsg1-2+b1 Debian:12 [amd64])\nRemv pipewire-audio [0.3.65-3+deb12u1]\nRemv pipewire-alsa [0.3.65-3+deb12u1]\nInst pulseaudio (16.1+dfsg1-2+b1 Debian:12 [amd64])' \
        pulseaudio
    expect "install pipewire-audio beside PulseAudio" \
        "Not installed: pipewire-audio would remove pulseaudio, which this machine has; install pipewire-audio yourself if that is what you want" \
        $'Remv pulseaudio [16.1+dfsg1-2+b1]\nInst pipewire-alsa (0.3.65-3+deb12u1 Debian:12 [amd64])\nInst pipewire-audio (0.3.65-3+deb12u1 Debian:12 [all])' \
        pipewire-audio
else
    echo "skipped: this machine's package lists know no pipewire-audio that conflicts with pulseaudio"
fi

# A removal the Conflicts fields do not explain still stops, naming it.
expect "a removal with no conflict to name" \
    "Not installed: it would remove vilp-no-such-package, which this machine has" \
    'Remv vilp-no-such-package [1.0]'

[ "$faults" -eq 0 ]
