#!/usr/bin/env bash
# Makes tests/data/intro-short.avi: the intro tests' clip, 0.4 s of a box crossing a plain
# background, with silence. Same size, rate and codecs as the intro video (320x240, 15 fps,
# XVID video and 8-bit PCM sound in AVI), so that the tests go through the same
# demuxer and decoders without waiting ten seconds. Needs Debian's ffmpeg.
set -euo pipefail
out="$(cd "$(dirname "$0")/.." && pwd)/tests/data/intro-short.avi"
ffmpeg -hide_banner -loglevel error -y \
  -f lavfi -i "color=c=0x203050:s=320x240:r=15:d=0.4,drawbox=x='40+t*400':y=100:w=40:h=40:color=yellow:t=fill" \
  -f lavfi -i "anullsrc=r=11025:cl=mono" \
  -map 0:v -map 1:a -c:v mpeg4 -q:v 8 -g 30 -pix_fmt yuv420p -tag:v XVID \
  -c:a pcm_u8 -ac 1 -t 0.4 -fflags +bitexact "$out"
ls -l "$out"
