#!/usr/bin/env bash
# Makes the demo catalogue's chapter clips in data/clips/: short mono MP3 tones, one
# pitch and length per clip so that a chapter change is heard. The clips are
# committed; run this only to change them (needs gstreamer1.0-tools and the lame
# encoder of gstreamer1.0-plugins-good).
set -euo pipefail
cd "$(dirname "$0")/data/clips"
rate=22050
make_clip() {  # file, frequency in Hz, seconds
    gst-launch-1.0 -q audiotestsrc wave=sine freq="$2" volume=0.2 \
        samplesperbuffer=$((rate / 10)) num-buffers=$(($3 * 10)) \
        ! audio/x-raw,rate=$rate,channels=1 ! audioconvert \
        ! lamemp3enc target=bitrate bitrate=32 cbr=true ! xingmux \
        ! filesink location="$1"
}
make_clip clip1.mp3 440 3
make_clip clip2.mp3 523 4
make_clip clip3.mp3 659 5
ls -l clip*.mp3
