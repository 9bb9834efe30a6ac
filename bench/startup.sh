#!/usr/bin/env bash
# Start-up time, idle memory and each tool pane's first show, for the whole
# application process, on a virtual X server over a throw-away home that has
# finished onboarding (so the main window shows; the launch scan is off so
# that idle means idle).
#   bench/startup.sh [build-dir] [runs]
# Prints the median time from exec to the main window's first frame, the
# median peak resident memory (/usr/bin/time -v) after 3 s idle, and, from as
# many further runs, the median time from choosing each tool to the frame that
# shows its pane for the first time. Run it pinned too: taskset -c 0,1 bench/startup.sh
# The same two figures of bench_empty_window (the same libraries and Qt Quick
# set-up with an all but empty window; built here) are printed as the floor
# that no Qt Quick application on this machine starts below.
set -euo pipefail
build="${1:-build}"
runs="${2:-7}"
app="$(realpath "$build/src/app/morvane")"
cmake --build "$build" --target bench_empty_window >/dev/null
floorApp="$(realpath "$build/bench/bench_empty_window")"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# one.sh APP WORK [panes]: one start; prints "<ms to first frame> <peak KB>",
# or with "panes" the "pane <key> <ms>" lines of each tool's first show.
cat > "$work/one.sh" <<'ONE'
#!/usr/bin/env bash
set -euo pipefail
app="$1"; work="$2"; mode="${3:-}"
home="$work/home"; rm -rf "$home"; mkdir -p "$home/.config/Morvane" "$work/run"; chmod 700 "$work/run"
printf '[General]\nonboarding_complete=true\nfda_prompt_shown=true\nbackgroundScanOnLaunch=false\n' > "$home/.config/Morvane/Morvane.conf"
export HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share" XDG_RUNTIME_DIR="$work/run"
export MORVANE_REPORT_FIRST_FRAME=1 QT_QPA_PLATFORM=xcb
[ "$mode" = panes ] && export MORVANE_REPORT_PANE_SHOWS=1
start=$(date +%s%N)
coproc APP { /usr/bin/time -v -o "$work/time.txt" "$app" 2>/dev/null; }
# bash forgets APP_PID once the coprocess has ended: keep it.
appPid=$APP_PID
read -r line <&"${APP[0]}"
end=$(date +%s%N)
if [ "$mode" = panes ]; then
  while read -r line <&"${APP[0]}" && [ "$line" != panes-shown ]; do
    case "$line" in pane\ *) echo "$line" ;; esac
  done
else
  sleep 3
fi
xdotool key --clearmodifiers ctrl+q
wait "$appPid" || true
if [ "$mode" != panes ]; then
  rss=$(awk -F: '/Maximum resident set size/ {gsub(/ /,"",$2); print $2}' "$work/time.txt")
  echo "$(( (end - start) / 1000000 )) $rss"
fi
ONE
chmod +x "$work/one.sh"

median() { printf '%s\n' "$@" | sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
verdict() { awk -v v="$1" -v t="$2" 'BEGIN { print (v <= t ? "met" : "MISSED") }'; }

cores=$(nproc)
frameTarget=$(( cores <= 2 ? 450 : 300 ))
times=(); rsss=(); floorTimes=(); floorRsss=()
for _ in $(seq "$runs"); do
  read -r t r < <(xvfb-run -a -s "-screen 0 1280x900x24" "$work/one.sh" "$app" "$work")
  times+=("$t"); rsss+=("$r")
  read -r t r < <(xvfb-run -a -s "-screen 0 1280x900x24" "$work/one.sh" "$floorApp" "$work")
  floorTimes+=("$t"); floorRsss+=("$r")
done
: > "$work/panes.txt"
for _ in $(seq "$runs"); do
  xvfb-run -a -s "-screen 0 1280x900x24" "$work/one.sh" "$app" "$work" panes >> "$work/panes.txt"
done

echo "runs: $runs, processors allowed: $cores, load: $(cut -d' ' -f1-3 /proc/loadavg)"
frame=$(median "${times[@]}")
echo "start to first frame: $frame ms (all: ${times[*]}; target <= $frameTarget ms: $(verdict "$frame" "$frameTarget"))"
rss=$(median "${rsss[@]}")
echo "peak resident memory, idle main window: $rss KB (all: ${rsss[*]}; target <= 150 MB: $(verdict "$rss" 153600))"
floorFrame=$(median "${floorTimes[@]}"); floorRss=$(median "${floorRsss[@]}")
echo "floor, an empty Qt Quick window: first frame $floorFrame ms (all: ${floorTimes[*]}), memory $floorRss KB (all: ${floorRsss[*]})"
echo "Morvane above the floor: first frame +$((frame - floorFrame)) ms, memory +$((rss - floorRss)) KB"
for key in $(awk '{print $2}' "$work/panes.txt" | awk '!seen[$0]++'); do
  mapfile -t shows < <(awk -v k="$key" '$2 == k {print $3}' "$work/panes.txt")
  show=$(median "${shows[@]}")
  echo "first show of $key: $show ms (all: ${shows[*]}; target <= 100 ms: $(verdict "$show" 100))"
done
