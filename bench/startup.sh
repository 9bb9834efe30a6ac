#!/usr/bin/env bash
# Start-up time and idle memory of the whole application process, on a
# virtual X server over a throw-away home that has finished onboarding (so
# the main window shows; the launch scan is off so that idle means idle).
#   bench/startup.sh [build-dir] [runs]
# Prints the median time from exec to the main window's first frame, and the
# median peak resident memory (/usr/bin/time -v) after 3 s idle.
set -euo pipefail
build="${1:-build}"
runs="${2:-7}"
app="$(realpath "$build/src/app/morvane")"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

cat > "$work/one.sh" <<'ONE'
#!/usr/bin/env bash
set -euo pipefail
app="$1"; work="$2"
home="$work/home"; rm -rf "$home"; mkdir -p "$home/.config/Morvane" "$work/run"; chmod 700 "$work/run"
printf '[General]\nonboarding_complete=true\nfda_prompt_shown=true\nbackgroundScanOnLaunch=false\n' > "$home/.config/Morvane/Morvane.conf"
export HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share" XDG_RUNTIME_DIR="$work/run"
export MORVANE_REPORT_FIRST_FRAME=1 QT_QPA_PLATFORM=xcb
start=$(date +%s%N)
coproc APP { /usr/bin/time -v -o "$work/time.txt" "$app" 2>/dev/null; }
read -r line <&"${APP[0]}"
end=$(date +%s%N)
sleep 3
xdotool key --clearmodifiers ctrl+q
wait "$APP_PID" || true
rss=$(awk -F: '/Maximum resident set size/ {gsub(/ /,"",$2); print $2}' "$work/time.txt")
echo "$(( (end - start) / 1000000 )) $rss"
ONE
chmod +x "$work/one.sh"

times=(); rsss=()
for _ in $(seq "$runs"); do
  read -r t r < <(xvfb-run -a -s "-screen 0 1280x900x24" "$work/one.sh" "$app" "$work")
  times+=("$t"); rsss+=("$r")
done
median() { printf '%s\n' "$@" | sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
echo "runs: $runs"
echo "start to first frame: $(median "${times[@]}") ms (all: ${times[*]})"
echo "peak resident memory, idle main window: $(median "${rsss[@]}") KB (all: ${rsss[*]})"
