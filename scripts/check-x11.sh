#!/usr/bin/env bash
# The Qt window on a real X server (Xvfb) through the X11 platform, as a person's desktop
# runs it, from a build (default: the ASan build, build/asan):
#   1. the list keys, the lists' scroll bars and a long storm of random input
#      (SOLVANE_MONKEY_STEPS, default 6000) from the window suite;
#   2. the real program: read over the accessibility bus (AT-SPI, scripts/read-lists.py) as
#      a screen reader reads it, both lists named and their typed lines read; every modifier
#      and editing key, as X key events (xdotool), into both lists, empty and with typed
#      lines; Ctrl+V, Shift+Insert and the middle button into both lists from a clipboard
#      owned by nobody, or by another program with text, an image, a file list or much text;
#      the program must still run after each;
#   3. the real program at a scale factor of 2 on a 1280 x 1024 screen: the whole window
#      lies on the screen.
# Needs xvfb, xauth, xdotool, xclip, dbus, at-spi2-core and python3-gi with Atspi (scripts/setup.sh
# installs them).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/asan}

if [[ -z "${SOLVANE_X11_INSIDE:-}" ]]; then
  export SOLVANE_X11_INSIDE=1
  # -noreset: by default the server resets itself whenever its last client leaves (here:
  # the window suite, a short-lived accessibility helper), and a program that connects
  # during the reset is dropped ("could not connect to display").
  exec xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" dbus-run-session -- bash "$0" "$@"
fi

export QT_QPA_PLATFORM=xcb LANG=C.UTF-8 LC_ALL=C.UTF-8
export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$(mktemp -d)}
export LSAN_OPTIONS="suppressions=$PWD/scripts/lsan-x11.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

echo "--- window suite under X11: list keys, scroll bars, storm"
SOLVANE_MONKEY_STEPS=${SOLVANE_MONKEY_STEPS:-6000} "$build/tests/qt/qt_tests" \
  --gtest_filter='ListKeysTest.*:MemoBoxTest.*:WindowMonkey.*'

# Starts the real program in $work (no help file there, no folder is ever chosen); sets
# pid and wid to its process and its window.
program=$(realpath "$build/ui/qt/solvane")
start() {
  (cd "$work" && exec env QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 "$@" "$program") \
    >"$work/solvane.log" 2>&1 &
  pid=$!
  wid=""
  for _ in $(seq 1 100); do
    wid=$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null | head -n 1 || true)
    [[ -n "$wid" ]] && break
    sleep 0.1
  done
  [[ -n "$wid" ]] || { echo "the window did not appear"; cat "$work/solvane.log"; exit 1; }
  sleep 0.5
}

alive() {
  if ! kill -0 "$1" 2>/dev/null; then
    wait "$1" || echo "the program ended (status $?) after: $2"
    cat "$work/solvane.log"
    exit 1
  fi
}

# What a screen reader reads of a list ("Dateiliste" or "Ergebnisliste").
reads() {
  /usr/bin/python3 scripts/read-lists.py | awk -F '\t' -v name="$1" '$1 == name { print $3 }'
}

# The list at height y must read `text` (line breaks as \n), or the keys would go elsewhere.
expect_list() {
  local name=$1 text=$2 read
  read=$(reads "$name")
  if [[ "$read" != "$text" ]]; then
    echo "$name reads '$read', not '$text'"
    exit 1
  fi
}

echo "--- the real program: screen reader, X key events into both lists"
/usr/libexec/at-spi-bus-launcher --launch-immediately >/dev/null 2>&1 &
sleep 1
start
tree=$(/usr/bin/python3 scripts/read-lists.py)
echo "$tree"
grep -qP '^Dateiliste\ttext\t$' <<<"$tree" || { echo "no empty text Dateiliste"; exit 1; }
grep -qP '^Ergebnisliste\ttext\t$' <<<"$tree" || { echo "no empty text Ergebnisliste"; exit 1; }
grep -qP '^spin\tNur Datum .*\t-2147483648\t2147483647$' <<<"$tree" ||
  { echo "the day field has no name or a false range"; exit 1; }
# Points inside the file list and the result list of the 520 pixels high window, whatever
# the menu bar's height: the file list ends 274 pixels above the window's bottom edge, the
# result list begins 216 above it.
for place in "220 Dateiliste" "340 Ergebnisliste"; do
  read -r y name <<<"$place"
  for fill in empty typed; do
    xdotool mousemove --window "$wid" 100 "$y" click 1
    sleep 0.3
    xdotool key ctrl+a Delete
    xdotool type --delay 5 "/mail/a.eml"
    sleep 0.3
    expect_list "$name" "/mail/a.eml"  # the keys go into the list
    if [[ $fill == typed ]]; then
      xdotool key Return
      xdotool type --delay 5 "/mail/b.eml"
      sleep 0.3
      expect_list "$name" '/mail/a.eml\n/mail/b.eml'
    else
      xdotool key ctrl+a Delete
      sleep 0.3
      expect_list "$name" ""
    fi
    for keys in shift ctrl alt Escape super meta shift+a ctrl+a ctrl+c ctrl+End ctrl+v ctrl+z \
                ctrl+shift+z ctrl+x ctrl+v shift+Left shift+Right shift+Up shift+Down \
                shift+Home shift+End shift+Insert ctrl+Insert shift+Delete ctrl+Home \
                shift+Prior shift+Next alt+shift ctrl+alt super+a F10 Escape Escape \
                shift+Tab Tab; do
      xdotool key --delay 20 "$keys"
      sleep 0.05
      alive "$pid" "$keys in $name ($fill)"
      xdotool mousemove --window "$wid" 100 "$y" click 1  # back into the list
    done
    echo "$name ($fill) took every key and reads: $(reads "$name")"
  done
done
kill "$pid"
wait "$pid" 2>/dev/null || true

echo "--- the real program: Ctrl+V, Shift+Insert and the middle button from every clipboard"
# Another program (xclip) owns the clipboard and the selection with what a state offers, or
# nobody does ("empty", as on a fresh X session: the owner has gone).
printf '\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\1\0\0\0\1\x08\2\0\0\0\x90wS\xde\0\0\0\x0cIDATx\x9cc\xf8\xcf\xc0\0\0\3\1\1\0\xc9\xfe\x92\xef\0\0\0\0IEND\xaeB`\x82' \
  >"$work/picture.png"
awk 'BEGIN { for (i = 0; i < 200000; i++) print "/mail/Konto/sehr/tief/abgelegt.eml" }' >"$work/large.txt"
printf '/mail/c.eml' >"$work/text.txt"
printf 'file:///mail/d.eml\r\n' >"$work/files.txt"
owners=()
own() {  # own TYPE FILE: xclip holds both selections until it is ended
  for selection in clipboard primary; do
    xclip -quiet -selection "$selection" -t "$1" -i "$2" >/dev/null 2>&1 &
    owners+=($!)
  done
  sleep 0.3
}
disown_all() {
  for owner in "${owners[@]}"; do kill "$owner" 2>/dev/null || true; wait "$owner" 2>/dev/null || true; done
  owners=()
  sleep 0.2
}
start
for state in empty text image files large; do
  case $state in
    text) pasted=/mail/c.eml ;;
    files) pasted=/mail/d.eml ;;
    *) pasted="" ;;
  esac
  for place in "220 Dateiliste" "340 Ergebnisliste"; do
    read -r y name <<<"$place"
    for way in ctrl+v shift+Insert middle; do
      xdotool mousemove --window "$wid" 100 "$y" click 1
      sleep 0.2
      xdotool key ctrl+a Delete
      # Selecting made the program the selection's owner; the state's owner comes after.
      disown_all
      case $state in
        empty) own text/plain /dev/null; disown_all ;;
        text) own text/plain "$work/text.txt" ;;
        image) own image/png "$work/picture.png" ;;
        files) own text/uri-list "$work/files.txt" ;;
        large) own UTF8_STRING "$work/large.txt" ;;
      esac
      if [[ $way == middle ]]; then
        xdotool click 2
      else
        xdotool key "$way"
      fi
      sleep 0.3
      alive "$pid" "$way into $name with the clipboard $state"
      # What came in (the large text is only survived: a screen reader reads it slowly).
      if [[ $state != large ]]; then
        expect_list "$name" "$pasted"
      fi
    done
    echo "$name took $state through Ctrl+V, Shift+Insert and the middle button"
  done
done
disown_all
kill "$pid"
wait "$pid" 2>/dev/null || true

echo "--- scale factor 2 on 1280 x 1024"
start QT_SCALE_FACTOR=2
eval "$(xdotool getwindowgeometry --shell "$wid")"
kill "$pid"
wait "$pid" 2>/dev/null || true
echo "window at $X,$Y, $WIDTH x $HEIGHT"
if ((X < 0 || Y < 0 || X + WIDTH > 1280 || Y + HEIGHT > 1024)); then
  echo "the window does not lie wholly on the screen"
  exit 1
fi
echo "=== X11 checks: passed"
