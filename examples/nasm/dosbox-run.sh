#!/bin/sh
# Runs a DOS program under DOSBox with no window and prints what it wrote
# on standard output (redirected to a file inside DOS, as DOSBox has no
# console of its own).
#
# Usage: dosbox-run.sh PROGRAM.COM [SECONDS]
#
# Exits 1 when DOSBox fails, or runs longer than SECONDS (default 60).
set -eu

prog=$1
limit=${2:-60}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT INT TERM
mkdir "$work/c"
cp "$prog" "$work/c/RUN.COM"

# No window, no sound devices, full speed; autoexec runs the program and
# leaves DOSBox.
cat > "$work/dosbox.conf" <<CONF
[sdl]
output=surface
[render]
frameskip=0
[cpu]
cycles=max
[mixer]
nosound=true
[midi]
mpu401=none
mididevice=none
[sblaster]
sbtype=none
[gus]
gus=false
[speaker]
pcspeaker=false
tandy=off
[autoexec]
mount c "$work/c"
c:
RUN.COM > OUT.TXT
exit
CONF

if ! HOME=$work SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy \
     timeout "$limit" dosbox -conf "$work/dosbox.conf" >"$work/log" 2>&1; then
  echo "dosbox-run.sh: DOSBox failed or ran longer than $limit s:" >&2
  cat "$work/log" >&2
  exit 1
fi
if [ ! -f "$work/c/OUT.TXT" ]; then
  echo "dosbox-run.sh: the program wrote nothing:" >&2
  cat "$work/log" >&2
  exit 1
fi
tr -d '\r' < "$work/c/OUT.TXT"
