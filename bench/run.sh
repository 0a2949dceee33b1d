#!/bin/bash
# Runs every benchmark of the player and prints each figure with its goal and,
# where there is one, the reference measured in the same run.
# Usage: bench/run.sh BUILD_DIR, under an X display (make bench starts Xvfb).
# Exits with 1 when a goal was missed, 2 when a benchmark could not run.
set -u

build=$(cd "${1:-build}" && pwd)
bin=$build/bench
seconds=${TOLVU_BENCH_SECONDS:-20}   # playing time measured
idle=${TOLVU_BENCH_IDLE_SECONDS:-10}
runs=${TOLVU_BENCH_RUNS:-11}          # start-ups and presses per median
firsts=${TOLVU_BENCH_FIRST_PRESSES:-5}   # players started for the first press

work=$(mktemp -d /tmp/tolvu-bench-XXXXXX)
trap 'rm -rf "$work"' EXIT
log=$work/stderr.log
status=0

# judge runs in a subshell, $(...), so a miss is also left as a file.
missed() { status=1; touch "$work/missed"; }

# The value of key in a line of key=value pairs.
value() { tr ' ' '\n' <<<"$1" | sed -n "s/^$2=//p"; }

# Prints "ok" or "MISSED" for a comparison done by awk, e.g. judge "1.2 < 2".
judge() {
    if awk "BEGIN { exit !($1) }"; then echo ok; else missed; echo MISSED; fi
}

# A benchmark whose exit status tells whether it met its goals.
run() {
    "$@" 2>>"$log"
    case $? in
    0) ;;
    1) missed ;;
    *) echo "  (could not run: $*; see below)"; tail -n 5 "$log"; status=2 ;;
    esac
}

# CPU seconds of another player in its own window over SECONDS from a second
# after its window appeared, summed over its threads' schedstat, which counts
# nanoseconds; nothing when it showed no window. The window is found by the
# player's process, or by the window class given where the player does not
# name its process on its windows; it is sized to WxH where one is given.
# Usage: peer_cpu SECONDS pid|CLASS WxH|- COMMAND...
peer_cpu() {
    local seconds=$1 search=$2 size=$3 pid window before after
    shift 3
    "$@" >/dev/null 2>>"$log" &
    pid=$!
    runtime() { cat /proc/$pid/task/*/schedstat 2>/dev/null | awk '{ s += $1 } END { print s / 1e9 }'; }
    if [ "$search" = pid ]; then
        window=$(timeout 20 xdotool search --sync --onlyvisible --pid "$pid" 2>/dev/null | head -n 1)
    else
        window=$(timeout 20 xdotool search --sync --onlyvisible --class "$search" 2>/dev/null | head -n 1)
    fi
    if [ -n "$window" ]; then
        [ "$size" != - ] && xdotool windowsize --sync "$window" "${size%x*}" "${size#*x}" 2>>"$log"
        sleep 1
        before=$(runtime)
        sleep "$seconds"
        after=$(runtime)
        awk "BEGIN { print $after - $before }"
    fi
    kill "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
}

# mpv drawing the way that costs it least without a graphics card: X11 with
# software scaling, in a window of the given size. Sound goes to its silent
# output, as the player's does where there is no sound device, so that both
# decode it.
# Usage: mpv_cpu SECONDS WxH MPV-ARGUMENTS...
mpv_cpu() {
    local seconds=$1 size=$2
    shift 2
    peer_cpu "$seconds" pid - mpv --no-config --really-quiet --vo=x11 --ao=null --geometry="$size+0+0" "$@"
}

# Debian's VLC the same way: its plain X11 output and silent sound, without
# its interface. Its window opens at the video's size and is then sized.
# VLC refuses to run as root.
# Usage: vlc_cpu SECONDS WxH VLC-ARGUMENTS...
vlc_cpu() {
    local seconds=$1 size=$2
    shift 2
    peer_cpu "$seconds" vlc "$size" vlc --intf=dummy --no-video-title-show --vout=xcb_x11 --aout=adummy "$@"
}

# Media of ours: 1280x720 H.264 with AAC sound, two different ones, and MP3.
# A second longer than measured: the measuring starts a moment after the start.
length=$((seconds + 4))
echo "making the media files with ffmpeg ..."
ffmpeg -v error -y -f lavfi -i "testsrc2=size=1280x720:rate=30" -f lavfi -i "sine=frequency=440:sample_rate=48000" \
    -t "$length" -c:v libx264 -preset veryfast -crf 23 -pix_fmt yuv420p -c:a aac -b:a 128k "$work/video-a.mp4" &&
ffmpeg -v error -y -f lavfi -i "testsrc2=size=1280x720:rate=30" -f lavfi -i "sine=frequency=660:sample_rate=48000" \
    -t "$length" -vf "hue=h=120" -c:v libx264 -preset veryfast -crf 23 -pix_fmt yuv420p -c:a aac -b:a 128k \
    "$work/video-b.mp4" &&
# The MP3 is a minute long, or longer when more is measured.
ffmpeg -v error -y -f lavfi -i "sine=frequency=330:sample_rate=44100" -t "$((length > 60 ? length : 60))" \
    -c:a libmp3lame -b:a 192k \
    "$work/audio.mp3" || { echo "ffmpeg failed"; exit 2; }

echo
echo "== play list at scale"
run "$bin/bench_listfile"
run "$bin/bench_listbox"

echo
echo "== start-up"
run "$bin/bench_startup" "$build/tolvu-player" "$bin/bench_launch" "$runs"

echo
echo "== press to picture"
run "$bin/bench_player" press "$work/video-a.mp4" "$work/video-b.mp4" "$runs"
# The first press starts libmpv: each needs a player of its own.
firstms=()
for ((i = 0; i < firsts; i++)); do
    line=$("$bin/bench_player" first-press "$work/video-a.mp4" 2>>"$log")
    ms=$(value "$line" first_ms)
    [ -n "$ms" ] && firstms+=("$ms")
done
if [ ${#firstms[@]} -eq "$firsts" ]; then
    first=$(printf "%s\n" "${firstms[@]}" | sort -n | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }')
    printf "  %-58s %6.1f ms  goal < 60 ms  %s\n" "play button, first press, a second after start" "$first" \
        "$(judge "$first < 60")"
    echo "  (median of $firsts players: ${firstms[*]} ms)"
else
    echo "  (the first press did not reach Playing; see below)"; tail -n 5 "$log"; status=2
fi

echo
echo "== playback cost: $seconds s of 1280x720 H.264, CPU of all threads"
player=$("$bin/bench_player" play "$work/video-a.mp4" "$seconds" 2>>"$log")
if [ -z "$player" ]; then
    echo "  (the player did not play; see below)"; tail -n 5 "$log"; exit 2
fi
width=$(value "$player" video_w)
height=$(value "$player" video_h)
window=$("$bin/bench_mpvref" "$work/video-a.mp4" "$seconds" "$width" "$height" window 2>>"$log")
widget=$("$bin/bench_mpvref" "$work/video-a.mp4" "$seconds" "$width" "$height" widget 2>>"$log")
software=$("$bin/bench_mpvref" "$work/video-a.mp4" "$seconds" "$width" "$height" sw 2>>"$log")
if [ -z "$window" ] || [ -z "$software" ]; then
    echo "  (libmpv alone did not play; see below)"; tail -n 5 "$log"; exit 2
fi
cpu=$(value "$player" cpu_s)
# The reference draws the way the player's surface chose to.
if [ "$(value "$player" drawing)" = software ]; then
    reference=$software
    glnote="(for comparison)"; swnote="(reference)"
else
    reference=$window
    glnote="(reference)"; swnote="(for comparison)"
fi
ref=$(value "$reference" cpu_s)
printf "  %-52s %7.2f s  %s frames, video area %sx%s, %s drawing\n" "tolvu: the player's windows" "$cpu" \
    "$(value "$player" frames)" "$width" "$height" "$(value "$player" drawing)"
printf "  %-52s %7.2f s  %s frames\n" "libmpv alone, OpenGL window $glnote" "$(value "$window" cpu_s)" \
    "$(value "$window" frames)"
printf "  %-52s %7.2f s  %s frames\n" "libmpv alone, OpenGL widget (for comparison)" "$(value "$widget" cpu_s)" \
    "$(value "$widget" frames)"
printf "  %-52s %7.2f s  %s frames\n" "libmpv alone, software render API $swnote" \
    "$(value "$software" cpu_s)" "$(value "$software" frames)"
printf "  %-52s %7.2f    goal <= 1.10  %s\n" "ratio tolvu / libmpv alone" "$(awk "BEGIN { print $cpu / $ref }")" \
    "$(judge "$cpu / $ref <= 1.10")"

# The same file in mpv's and VLC's own windows of the player's video-area size.
if command -v mpv >/dev/null; then
    mpvcpu=$(mpv_cpu "$seconds" "${width}x${height}" --length="$((seconds + 3))" "$work/video-a.mp4")
    if [ -n "$mpvcpu" ]; then
        printf "  %-52s %7.2f s\n" "mpv --vo=x11, ${width}x${height} (reference)" "$mpvcpu"
        printf "  %-52s %7.2f    goal < 1      %s\n" "ratio tolvu / mpv" "$(awk "BEGIN { print $cpu / $mpvcpu }")" \
            "$(judge "$cpu < $mpvcpu")"
    else
        echo "  (mpv showed no window)"
    fi
else
    echo "  (mpv is not installed: its reference is skipped)"
fi
if command -v vlc >/dev/null; then
    if [ "$(id -u)" -eq 0 ]; then
        echo "  (VLC does not run as root: its figure is skipped)"
    else
        vlccpu=$(vlc_cpu "$seconds" "${width}x${height}" --run-time="$((seconds + 3))" --play-and-exit \
            "$work/video-a.mp4")
        if [ -n "$vlccpu" ]; then
            printf "  %-52s %7.2f s\n" "vlc --vout=xcb_x11, ${width}x${height} (for comparison)" "$vlccpu"
            printf "  %-52s %7.2f    no goal\n" "ratio tolvu / vlc" "$(awk "BEGIN { print $cpu / $vlccpu }")"
        else
            echo "  (VLC showed no window)"
        fi
    fi
fi

rss=$(value "$player" peak_rss_mb)
echo
echo "== memory"
printf "  %-52s %7.1f MB goal < 150 MB  %s\n" "peak resident memory, playing the 720p file" "$rss" "$(judge "$rss < 150")"
printf "  %-52s %7.1f MB\n" "libmpv alone, OpenGL window" "$(value "$window" peak_rss_mb)"
printf "  %-52s %7.1f MB\n" "libmpv alone, software render API" "$(value "$software" peak_rss_mb)"

echo
echo "== audio-only cost: $seconds s of MP3"
audio=$("$bin/bench_player" play "$work/audio.mp3" "$seconds" 2>>"$log")
audiocpu=$(value "$audio" cpu_s)
goal=$(awk "BEGIN { print 0.5 * $seconds / 20 }")   # 0.5 s per 20 s
printf "  %-52s %7.2f s  goal < %s s   %s\n" "tolvu: CPU" "${audiocpu:-0}" "$goal" "$(judge "${audiocpu:-9} < $goal")"

echo
echo "== idle cost: CPU over $idle s"
for mode in idle-empty idle-paused; do
    if [ $mode = idle-empty ]; then
        line=$("$bin/bench_player" idle-empty "$idle" 2>>"$log")
        what="nothing loaded"
    else
        line=$("$bin/bench_player" idle-paused "$work/video-a.mp4" "$idle" 2>>"$log")
        what="a file paused"
    fi
    idlecpu=$(value "$line" cpu_s)
    goal=$(awk "BEGIN { print 0.02 * $idle / 10 }")   # 0.02 s per 10 s
    printf "  %-52s %7.3f s  goal < %s s  %s\n" "tolvu: $what" "${idlecpu:-0}" "$goal" "$(judge "${idlecpu:-9} < $goal")"
done
floor=$(value "$("$bin/bench_timerfloor" "$idle" 2>>"$log")" cpu_s)
printf "  %-52s %7.3f s\n" "a Qt window with an empty 100 ms timer (reference)" "${floor:-0}"
if command -v mpv >/dev/null; then
    paused=$(mpv_cpu "$idle" 640x360 --pause "$work/video-a.mp4")
    if [ -n "$paused" ]; then
        printf "  %-52s %7.3f s\n" "mpv, a file paused (for comparison)" "$paused"
    else
        echo "  (mpv showed no window)"
    fi
fi

echo
[ "$status" = 0 ] && [ -e "$work/missed" ] && status=1
case $status in
0) echo "all goals met" ;;
1) echo "SOME GOALS MISSED" ;;
*) echo "SOME BENCHMARKS COULD NOT RUN" ;;
esac
exit $status
