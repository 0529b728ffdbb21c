#!/usr/bin/env bash
# Tries "Batch-Aufträge speichern" as a user would, in a real X server (Xvfb) under a window
# manager (openbox) with the X server's own key repeat, and prints one line per case:
#   - start by Alt+S, a click on the button or Space on the focused button, then cancel by Esc,
#     Space, Return, a letter, Alt+S, a click on the button or a click on the model list;
#     on a fast folder and on a slow share, where every openat in the batch, models and pictures
#     folders takes 250 ms (strace, on every thread of the program);
#     10, 154 and 10 000 models;
#   - Alt+S held for 1.5 s on 4 and on 10 000 models.
# A case passes when the input found the run at work and cancelled it (the queue as it was,
# the box "Abgebrochen", no set file begun more than 80 ms after the input), or found it ended
# and did what it does without a run (a second press of the button a second run, no more);
# and the window answers F1 afterwards.
#   tools/try-save-input.sh [PROGRAM] [SIZES...]
set -uo pipefail
cd "$(dirname "$0")/.."
program=$(realpath "${1:-build/src/zerbalo}"); shift || true
sizes=("$@"); [ ${#sizes[@]} -gt 0 ] || sizes=(10 154 10000)
tools/setup-packages.sh xvfb openbox xdotool strace x11-xserver-utils >/dev/null

work=$(mktemp -d); trap 'kill $(jobs -p) 2>/dev/null; rm -rf "$work"' EXIT
export DISPLAY=:$(( 500 + RANDOM % 400 )) LANG=de_DE.UTF-8 QT_QPA_PLATFORM=xcb
Xvfb "$DISPLAY" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 & sleep 1
openbox >/dev/null 2>&1 & sleep 1
xset r on; xset r rate 660 25

batch() { echo "$prefix/drive_c/topas/batch"; }
make_prefix() { # models
  prefix="$work/p$1"
  [ -d "$prefix" ] && return
  tools/make-demo.sh "$prefix" >/dev/null
  rm -f "$prefix"/drive_c/topas/models/*
  mkdir -p "$prefix/drive_c/zerbalo"; cp "$program" "$prefix/drive_c/zerbalo/zerbalo"
  (cd "$prefix/drive_c/topas/models" && for i in $(seq 1 "$1"); do : > "m$i.mdl"; done)
}
windows() { xdotool search --onlyvisible --pid "$pid" 2>/dev/null | wc -l; }
start_program() {
  rm -rf "$(batch)"; mkdir -p "$(batch)"
  printf 'c:\\waiting.SET\r\n' > "$(batch)/batch.que"
  WINEPREFIX="$prefix" "$prefix/drive_c/zerbalo/zerbalo" >/dev/null 2>&1 & pid=$!
  win=$(xdotool search --sync --onlyvisible --name '^Zerbalo$' | head -1)
  sleep 2
  xdotool windowactivate --sync "$win" 2>/dev/null
  # The window's origin: the controls are found by their place in it.
  eval "$(xdotool getwindowgeometry --shell "$win")"
  ox=$X; oy=$Y
  base=$(windows)
}
stop_program() { kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null; }
click_at() { xdotool mousemove $((ox + $1)) $((oy + $2)) click 1; }
save_button() { click_at 410 543; }
model_list() { click_at 110 220; }
input() { # what
  case "$1" in
    alt+s) xdotool key alt+s ;;
    click) save_button ;;
    list) model_list ;;
    space-on-button)
      # The models folder box is first in the keyboard order, the button last but for Exit.
      click_at 100 38; xdotool key shift+Tab shift+Tab space ;;
    *) xdotool key "$1" ;;
  esac
}
sets() { find "$(batch)" -maxdepth 1 -name '*.set' | wc -l; }
queue_lines() { tr -cd '\n' < "$(batch)/batch.que" | wc -c; }
answers_f1() {
  local before; before=$(windows)
  xdotool key F1
  for _ in $(seq 1 30); do
    sleep 0.1
    [ "$(windows)" -gt "$before" ] && { xdotool key Escape; sleep 0.3; return 0; }
  done
  return 1
}

failed=0
report() { # verdict text
  printf '%-4s %s\n' "$1" "$2"; [ "$1" = ok ] || failed=$((failed + 1))
}

one_case() { # models folder start cancel
  local models=$1 folder=$2 start=$3 cancel=$4 log="$work/strace.log" sp=
  make_prefix "$models"; start_program
  if [ "$folder" = slow ]; then
    local t="$prefix/drive_c/topas"
    strace -f -qq -ttt -P "$t/batch" -P "$t/models" -P "$t/pictures" -e trace=openat \
      -e inject=openat:delay_exit=250000 -p "$pid" -o "$log" & sp=$!
    sleep 1
  fi
  input "$start"
  # Into the run: on a slow folder its listings and first files; on a fast one a moment (Alt+S
  # presses the button after its 100 ms animation).
  if [ "$folder" = slow ]; then sleep 2; elif [ "$start" = alt+s ]; then sleep 0.15; else sleep 0.03; fi
  local at; at=$(date +%s.%N)
  input "$cancel"
  local box=0
  for _ in $(seq 1 60); do
    [ "$(windows)" -gt "$base" ] && { box=1; break; }
    sleep 0.1
  done
  sleep 0.5
  [ -n "$sp" ] && { kill "$sp"; wait "$sp" 2>/dev/null; }
  local lines; lines=$(queue_lines); local written; written=$(sets)
  local late=0
  if [ -n "$sp" ]; then
    # Set files begun more than 80 ms after the input (50 ms and the X server's delivery).
    late=$(grep '\.set"' "$log" | grep -v resumed | awk -v t="$at" '$2 > t + 0.08' | wc -l)
  fi
  [ "$box" = 1 ] && { xdotool key Return; sleep 0.5; }
  local f1=yes; answers_f1 || f1=no
  stop_program
  local what="$models models, $folder folder, start $start, cancel $cancel: $written set files, queue $lines lines, box $box, late $late, F1 $f1"
  # A press of the button once the run has ended is a run of its own; one that comes while
  # the window still shows the run's end (or as the second click of a double-click) is used
  # up by it.
  local runs=1
  case "$cancel" in click|alt+s) runs=2 ;; space) [ "$start" = alt+s ] || runs=2 ;; esac
  local ran=0
  [ "$lines" = $((models + 1)) ] && [ "$written" = "$models" ] && ran=1
  [ "$runs" = 2 ] && [ "$lines" = $((2 * models + 1)) ] && [ "$written" = $((2 * models)) ] && ran=2
  if [ "$box" = 1 ] && [ "$lines" = 1 ] && [ "$late" = 0 ] && [ "$f1" = yes ]; then
    report ok "$what (cancelled)"
  elif [ "$box" = 0 ] && [ "$ran" != 0 ] && [ "$f1" = yes ]; then
    report ok "$what (ended before the input, $ran run(s))"
  else
    report FAIL "$what"
  fi
}

held_case() { # models
  local models=$1
  make_prefix "$models"; start_program
  xdotool keydown alt keydown s; sleep 1.5; xdotool keyup s keyup alt
  sleep 3
  local box=0; [ "$(windows)" -gt "$base" ] && box=1
  local lines; lines=$(queue_lines)
  local f1=yes; answers_f1 || f1=no
  stop_program
  local what="$models models, Alt+S held 1.5 s: $(sets) set files, queue $lines lines, box $box, F1 $f1"
  if [ "$box" = 0 ] && [ "$lines" = $((models + 1)) ] && [ "$f1" = yes ]; then report ok "$what"; else report FAIL "$what"; fi
}

held_case 4
held_case 10000
for models in "${sizes[@]}"; do
  for folder in fast slow; do
    for start in alt+s click space-on-button; do
      for cancel in Escape space Return a alt+s click list; do
        one_case "$models" "$folder" "$start" "$cancel"
      done
    done
  done
done
echo "$failed failed"
[ "$failed" = 0 ]
