#!/usr/bin/env bash
# Makes the intro video resources/intro/kegloria-intro.avi: a ball rolls down the lane
# into ten pins, with a short crash when it hits them. 320x240, 10 s, 15 fps,
# MPEG-4 Part 2 video and 8-bit PCM sound in AVI, about 150 KB.
# Needs Debian's ffmpeg and fonts-dejavu-core. Run from anywhere; overwrites the file.
set -euo pipefail
out="$(cd "$(dirname "$0")/.." && pwd)/resources/intro/kegloria-intro.avi"
font=/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf

hit=5.2 # the ball reaches the head pin

# The lane in perspective: 72 px wide at the pins (y = 24), 240 px at the bottom.
half='(36+(Y-24)*0.4)'
lane="gt(Y,20)*lt(abs(X-160),${half})"
boards="mod(floor((X-160+${half})/(2*${half})*24),2)"
# The ball: from the foul line (y 225) to the pins (y 72), smaller as it rolls away.
p="clip((T-0.4)/(${hit}-0.4),0,1)"
by="(225-153*${p}*(2-${p})*0.5-76.5*${p}*${p})"
bx="(160+18*sin(${p}*3.1)*(1-${p}))"
br="(22-15*${p})"
ball="lt(hypot(X-${bx},Y-${by}),${br})*lt(T,${hit}+0.25)"
shine="lt(hypot(X-${bx}+${br}*0.35,Y-${by}+${br}*0.35),${br}*0.3)"
geq_r="if(${ball},if(${shine},120,20),if(${lane},if(${boards},214,198),28))"
geq_g="if(${ball},if(${shine},140,40),if(${lane},if(${boards},164,150),30))"
geq_b="if(${ball},if(${shine},220,130),if(${lane},if(${boards},104,92),44))"

# Ten pins, back row first; standing until the hit, then lying scattered.
pins=""
row_y=(26 34 42 50)
row_n=(4 3 2 1)
i=0
for r in 0 1 2 3; do
  n=${row_n[$r]}
  for ((k = 0; k < n; k++)); do
    x=$((160 - (n - 1) * 7 + k * 14 - 3))
    y=${row_y[$r]}
    # Direction the pin flies: away from the centre and back.
    dx=$(((x - 157) + (i % 3 - 1) * 8))
    dy=$((-4 - (i * 7) % 9))
    up="enable='lt(t,${hit})'"
    down="enable='gte(t,${hit})'"
    fly="min(t-${hit},0.5)*2"
    pins+=",drawbox=x=${x}:y=${y}:w=6:h=14:color=white:t=fill:${up}"
    pins+=",drawbox=x=${x}:y=$((y + 4)):w=6:h=2:color=red:t=fill:${up}"
    pins+=",drawbox=x='${x}-5+${dx}*${fly}':y='${y}+8+${dy}*${fly}':w=16:h=6:color=white:t=fill:${down}"
    pins+=",drawbox=x='${x}-1+${dx}*${fly}':y='${y}+8+${dy}*${fly}':w=2:h=6:color=red:t=fill:${down}"
    i=$((i + 1))
  done
done

text="drawtext=fontfile=${font}:text='STRIKE!':fontsize=40:fontcolor=yellow:borderw=3:bordercolor=0x802000"
text+=":x=(w-text_w)/2:y=120:enable='gte(t,${hit}+0.6)'"

# Silence, a soft rumble while the ball rolls, then the crash of the pins.
rumble="0.08*sin(2*PI*55*t)*(0.6+0.4*sin(2*PI*7*t))*between(t,0.4,${hit})"
crash="gte(t,${hit})*(0.9*(random(0)-0.5)*exp(-(t-${hit})*5)+0.4*sin(2*PI*190*t)*exp(-(t-${hit})*9))"

ffmpeg -hide_banner -loglevel error -y \
  -f lavfi -i "color=c=black:s=320x240:r=15:d=10,format=rgb24,geq=r='${geq_r}':g='${geq_g}':b='${geq_b}'${pins},${text}" \
  -f lavfi -i "aevalsrc=exprs='${rumble}+${crash}':s=11025:d=10" \
  -map 0:v -map 1:a -c:v mpeg4 -q:v 4 -g 30 -pix_fmt yuv420p -tag:v XVID \
  -c:a pcm_u8 -ac 1 -t 10 "$out"
ls -l "$out"
