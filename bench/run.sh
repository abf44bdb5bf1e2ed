#!/usr/bin/env bash
# Builds a synthetic home of 300,000 files and times the home-walk engines
# against the standard tools on the same tree, as ratios, in one run; then
# the worst case of the duplicate scan (20,000 files of 512 KiB whose heads
# all agree) against jdupes, warm and cold, with the CPU time of both; and
# the duplicates screen drawing a 25,000-row result (offscreen, no tree).
#
#   bench/run.sh [PARENT_FOLDER]
#
# The trees go to PARENT_FOLDER/sweepbarrow-bench-home-SEED-FILES and
# PARENT_FOLDER/sweepbarrow-bench-dups-worst-SEED (default parent: the real
# home folder of the user; never /tmp or /var). They are kept for the next
# run (about 1 GB and 10 GiB); delete them by hand when done.
#
# Last, the large files screen moving 500 ticked files (confirm press to
# report) against one shell loop of mv into the Trash folder ("move");
# the screens ("screens"): the duplicates screen from the click on its scan
# button until 25,000 rows are drawn, beside the scan's own time (on a tree
# of 500 sets of 51 copies, PARENT_FOLDER/sweepbarrow-bench-dups-screen,
# about 100 MiB, kept), ticking all of them and opening the confirmation
# panel, and the large folders screen from the click until drawn, beside the
# large-file scan of the generated home, and the longest GUI-thread turn
# on the long lists (bench_turns); and emptying the Trash against
# rm -rf on two wide folders ("trash"): one of TRASH_KEPT subfolders none of
# which can be removed, one of TRASH_WIDE subfolders that all go.
#
# Last of all, ending 10 ticked processes on the processes screen among
# 2,000 stand-ins with 223 autostart entries ("ending"): the longest stall
# of the GUI thread.
#
# Environment: FILES (300000), SEED (1), RUNS (warm runs per command, 5),
# BUILD_DIR (build-bench under the repository), COLD (1: also cold runs
# when root), CASES ("ordinary worst move screens trash ending": what to time),
# MOVE_FILES (500: files of the screen move), TRASH_KEPT (10000) and
# TRASH_WIDE (40000): subfolders of the two Trash trees.
set -euo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)
files=${FILES:-300000}
seed=${SEED:-1}
runs=${RUNS:-5}
cold=${COLD:-1}
cases=${CASES:-ordinary worst move screens trash ending}
move_files=${MOVE_FILES:-500}
trash_kept=${TRASH_KEPT:-10000}
trash_wide=${TRASH_WIDE:-40000}
build=${BUILD_DIR:-$repo/build-bench}
real_home=$(getent passwd "$(id -u)" | cut -d: -f6)
parent=${1:-$real_home}
parent=$(cd "$parent" && pwd -P)
case "$parent" in
  /tmp|/tmp/*|/var|/var/*|/private/*)
    echo "refusing $parent: the tree must not live under /tmp or /var" >&2
    exit 2 ;;
esac
home="$parent/sweepbarrow-bench-home-$seed-$files"
worst="$parent/sweepbarrow-bench-dups-worst-$seed"
dups_screen="$parent/sweepbarrow-bench-dups-screen"
wants() { case " $cases " in *" $1 "*) return 0 ;; *) return 1 ;; esac; }

echo "== build ($build)"
cmake -S "$repo" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target bench_gen bench_gen_dups bench_driver bench_screen_move bench_screens bench_screen_clicks bench_trash bench_process_ending bench_turns -j"$(nproc)" >/dev/null
gen="$build/bench_gen"
gen_dups="$build/bench_gen_dups"
driver="$build/bench_driver"
screens="$build/bench_screens"

if ! command -v jdupes >/dev/null 2>&1; then
  if [ "$(id -u)" = 0 ]; then
    echo "== installing jdupes"
    DEBIAN_FRONTEND=noninteractive apt-get install -y jdupes >/dev/null 2>&1 ||
      { apt-get update >/dev/null && DEBIAN_FRONTEND=noninteractive apt-get install -y jdupes >/dev/null; }
  else
    echo "jdupes is missing and this is not root: install it (apt-get install jdupes)" >&2
    exit 1
  fi
fi

# generate TREE COMMAND...: builds TREE once; later runs reuse it.
generate() {
  local tree=$1
  shift
  if [ ! -e "$tree.complete" ]; then
    echo "== generating $tree"
    rm -rf "$tree" "$tree.complete"
    "$@"
    touch "$tree.complete"
  else
    echo "== reusing $tree"
  fi
}
if wants ordinary || wants screens; then generate "$home" "$gen" "$home" "$files" "$seed"; fi
if wants screens; then generate "$dups_screen" "$build/bench_screen_clicks" --make-dups "$dups_screen"; fi
if wants worst; then generate "$worst" "$gen_dups" "$worst" "$seed"; fi

can_drop=0
if [ "$cold" = 1 ] && [ "$(id -u)" = 0 ] && [ -w /proc/sys/vm/drop_caches ]; then
  can_drop=1
fi

# Wall seconds of one run of a command (output discarded).
once() {
  local t0 t1
  t0=$(date +%s%N)
  "$@" >/dev/null 2>&1 || true
  t1=$(date +%s%N)
  awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.4f", (b - a) / 1e9 }'
}

median() { sort -g | awk '{ v[NR] = $1 } END { printf "%.4f", v[int((NR + 1) / 2)] }'; }

# Median wall seconds of $runs warm runs (after one run to warm up).
warm() {
  "$@" >/dev/null 2>&1 || true
  local all=()
  for _ in $(seq "$runs"); do all+=("$(once "$@")"); done
  printf '%s\n' "${all[@]}" | median
}

# "WALL CPU" seconds of one run; CPU is the user and system time of the
# process and its children.
timed() {
  local TIMEFORMAT='%3R %3U %3S' out
  out=$( { time "$@" >/dev/null 2>&1; } 2>&1 ) || true
  awk '{ printf "%.4f %.4f", $1, $2 + $3 }' <<<"$out"
}

# "WALL CPU": the median of each over $runs warm runs (after one run to
# warm up).
warm_timed() {
  "$@" >/dev/null 2>&1 || true
  local all=()
  for _ in $(seq "$runs"); do all+=("$(timed "$@")"); done
  printf '%s %s' "$(printf '%s\n' "${all[@]}" | cut -d' ' -f1 | median)" \
    "$(printf '%s\n' "${all[@]}" | cut -d' ' -f2 | median)"
}

drop() { sync; echo 3 > /proc/sys/vm/drop_caches; }
coldrun() { drop; once "$@"; }
cold_timed() { drop; timed "$@"; }

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.3f", a / b; else print "n/a" }'; }
verdict() { awk -v r="$1" -v t="$2" 'BEGIN { if (t == "-") print ""; else print (r != "n/a" && r + 0 <= t + 0) ? "met" : "MISSED" }'; }

rows=()
row() { # label engine_s tool label tool_s target
  local r
  r=$(ratio "$2" "$4")
  rows+=("$(printf '%-28s %9s s  %-24s %9s s  %7s  <= %-5s %s' "$1" "$2" "$3" "$4" "$r" "$5" "$(verdict "$r" "$5")")")
}
notes=()

if wants ordinary; then
  echo "== what the engines find"
  "$driver" large "$home" 100
  "$driver" duplicates "$home"
  "$driver" installers "$home"
  "$driver" dirsize "$home"
  echo "find -size +100M: $(find "$home" -size +100M | wc -l) files"
  echo "du -sk: $(du -sk "$home" | cut -f1) KiB (allocated; the engine counts file sizes)"
  peak=$("$driver" large "$home" 100 | sed -n 's/.*peak_kib=\([0-9]*\).*/\1/p')
  peak_mib=$(awk -v k="$peak" 'BEGIN { printf "%.1f", k / 1024 }')
  notes+=("$(printf '%-28s %9s MiB %s' "large-file scan peak memory" "$peak_mib" \
    "$(awk -v m="$peak_mib" 'BEGIN { print (m < 100) ? "(< 100 MiB: met)" : "(< 100 MiB: MISSED)" }')")")

  echo "== warm runs (median of $runs)"
  large_w=$(warm "$driver" large "$home" 100)
  find_w=$(warm find "$home" -size +100M)
  row "large files (warm)" "$large_w" "find -size +100M" "$find_w" 0.5
  dup_w=$(warm "$driver" duplicates "$home")
  jd_w=$(warm jdupes -r -q "$home")
  row "duplicates (warm)" "$dup_w" "jdupes -r -q" "$jd_w" 0.25
  size_w=$(warm "$driver" dirsize "$home")
  du_w=$(warm du -sk "$home")
  row "folder size (warm)" "$size_w" "du -sk" "$du_w" 0.6
  inst_w=$(warm "$driver" installers "$home")
  row "installers (warm)" "$inst_w" "find -size +100M" "$find_w" "-"

  if [ "$can_drop" = 1 ]; then
    echo "== cold runs (page cache dropped with 'echo 3 > /proc/sys/vm/drop_caches' before each run)"
    large_c=$(coldrun "$driver" large "$home" 100)
    find_c=$(coldrun find "$home" -size +100M)
    row "large files (cold)" "$large_c" "find -size +100M" "$find_c" 0.3
    size_c=$(coldrun "$driver" dirsize "$home")
    du_c=$(coldrun du -sk "$home")
    row "folder size (cold)" "$size_c" "du -sk" "$du_c" "-"
  else
    echo "== cold runs skipped (needs root and a writable /proc/sys/vm/drop_caches)"
  fi
fi

if wants worst; then
  echo "== duplicate worst case: what the engine and jdupes find (400 groups planted)"
  found=$("$driver" duplicates "$worst")
  echo "$found"
  groups=$(sed -n 's/^duplicates: \([0-9]*\) groups.*/\1/p' <<<"$found")
  jd_groups=$(jdupes -r -q "$worst" | awk 'BEGIN { RS = "" } END { print NR }')
  echo "jdupes -r -q: $jd_groups groups"
  notes+=("$(printf '%-28s %9s groups (jdupes %s; planted 400: %s)' "duplicate worst case finds" "$groups" \
    "$jd_groups" "$([ "$groups" = 400 ] && echo met || echo MISSED)")")

  echo "== duplicate worst case, warm runs (median of $runs)"
  read -r wdup_w wdup_cpu_w <<<"$(warm_timed "$driver" duplicates "$worst")"
  read -r wjd_w wjd_cpu_w <<<"$(warm_timed jdupes -r -q "$worst")"
  row "dup worst case (warm)" "$wdup_w" "jdupes -r -q" "$wjd_w" 0.3
  row "dup worst case CPU (warm)" "$wdup_cpu_w" "jdupes -r -q CPU" "$wjd_cpu_w" 2
  if [ "$can_drop" = 1 ]; then
    echo "== duplicate worst case, cold runs (page cache dropped before each run)"
    read -r wdup_c wdup_cpu_c <<<"$(cold_timed "$driver" duplicates "$worst")"
    read -r wjd_c wjd_cpu_c <<<"$(cold_timed jdupes -r -q "$worst")"
    row "dup worst case (cold)" "$wdup_c" "jdupes -r -q" "$wjd_c" 0.3
    row "dup worst case CPU (cold)" "$wdup_cpu_c" "jdupes -r -q CPU" "$wjd_cpu_c" 2
  else
    echo "== duplicate worst case, cold runs skipped (needs root and a writable /proc/sys/vm/drop_caches)"
  fi
fi

if wants move; then
  echo "== move of $move_files ticked files by the large files screen, against an mv loop (median of $runs)"
  move_line=$("$build/bench_screen_move" "$parent" "$move_files" "$runs" 2>/dev/null | tail -1)
  screen_s=$(sed -n 's/.*screen_move_s=\([0-9.]*\).*/\1/p' <<<"$move_line")
  mvloop_s=$(sed -n 's/.*mv_loop_s=\([0-9.]*\).*/\1/p' <<<"$move_line")
  row "move $move_files ticked files" "$screen_s" "mv loop into the Trash" "$mvloop_s" 1.5
fi

if wants screens; then
  echo "== duplicates screen: 25000 rows arriving until drawn, memory above the idle screen (median of $runs)"
  screen_line=$(QT_QPA_PLATFORM=offscreen "$screens" 25000 "$runs" 2>/dev/null | tail -1)
  echo "$screen_line"
  screen_field() { sed -n "s/.*$1=\([0-9.]*\).*/\1/p" <<<"$screen_line"; }
  render_ms=$(screen_field render_ms)
  above_mib=$(screen_field above_idle_mib)
  notes+=("$(printf '%-28s %9s ms  %s' "25000 duplicates drawn" "$render_ms" \
    "$(awk -v m="$render_ms" 'BEGIN { print (m < 300) ? "(< 300 ms: met)" : "(< 300 ms: MISSED)" }')")")
  notes+=("$(printf '%-28s %9s MiB %s' "  list shown, above idle" "$above_mib" \
    "$(awk -v m="$above_mib" 'BEGIN { print (m < 150) ? "(< 150 MiB: met)" : "(< 150 MiB: MISSED)" }')")")
  notes+=("$(printf '%-28s %9s ms' "  tick all + open panel" "$(screen_field select_all_ms)")")

  echo "== screens from the click to the drawn result, real engines (median of 3; load $(cut -d' ' -f1-3 /proc/loadavg))"
  clicks=$(QT_QPA_PLATFORM=offscreen "$build/bench_screen_clicks" "$dups_screen" "$home" 3 2>/dev/null)
  echo "$clicks"
  click_line=$(tail -1 <<<"$clicks")
  click_field() { sed -n "s/.*$1=\([0-9.]*\).*/\1/p" <<<"$click_line"; }
  dup_click=$(click_field dup_click_ms)
  dup_engine=$(click_field dup_engine_ms)
  dup_rest=$(awk -v a="$dup_click" -v b="$dup_engine" 'BEGIN { printf "%.1f", a - b }')
  notes+=("$(printf '%-28s %9s ms  engine %s ms, the rest %s ms %s' "duplicates click -> drawn" "$dup_click" "$dup_engine" \
    "$dup_rest" "$(awk -v m="$dup_rest" 'BEGIN { print (m <= 150) ? "(<= engine + 150 ms: met)" : "(<= engine + 150 ms: MISSED)" }')")")
  tick_panel=$(click_field tick_panel_ms)
  notes+=("$(printf '%-28s %9s ms  %s' "  tick all 25000 + panel" "$tick_panel" \
    "$(awk -v m="$tick_panel" 'BEGIN { print (m <= 150) ? "(<= 150 ms: met)" : "(<= 150 ms: MISSED)" }')")")
  echo "== the longest GUI-thread turn on the long lists, in the main view (worst of $runs)"
  turns_line=$(QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen} "$build/bench_turns" "$runs" 2>/dev/null | tail -5)
  echo "$turns_line"
  turns_last=$(tail -1 <<<"$turns_line")
  for figure in dup_tick_all dup_confirm proc_panel oneclick_ending; do
    ms=$(sed -n "s/.*$figure""_ms=\([0-9.]*\).*/\1/p" <<<"$turns_last")
    notes+=("$(printf '%-28s %9s ms  %s' "  longest turn: $figure" "$ms" \
      "$(awk -v m="$ms" 'BEGIN { print (m != "" && m < 100) ? "(< 100 ms: met)" : "(< 100 ms: MISSED)" }')")")
  done
  folders_click=$(click_field folders_click_ms)
  large_scan=$(click_field large_scan_ms)
  folders_ratio=$(ratio "$folders_click" "$large_scan")
  notes+=("$(printf '%-28s %9s ms  large-file scan %s ms, %sx %s' "large folders click -> drawn" "$folders_click" \
    "$large_scan" "$folders_ratio" "$(verdict "$folders_ratio" 3)")")
fi

if wants trash; then
  echo "== emptying the Trash against rm -rf: $trash_kept kept subfolders, $trash_wide removable ones (median of $runs)"
  trash_dir="$parent/sweepbarrow-bench-trash-$trash_kept"
  mkdir -p "$trash_dir"
  # Without root's overrides, as a user empties the Trash; rm -rf the same.
  unprivileged=()
  if [ "$(id -u)" = 0 ]; then
    unprivileged=(setpriv --bounding-set -dac_override,-dac_read_search,-fowner --)
  fi
  trash_line=$("${unprivileged[@]}" "$build/bench_trash" "$trash_dir" "$trash_kept" "$trash_wide" "$runs" | tail -1)
  echo "$trash_line"
  trash_field() { tr ' ' '\n' <<<"$trash_line" | sed -n "s/^$1=//p"; }
  row "empty Trash: $trash_kept kept" "$(trash_field kept_s)" "rm -rf" "$(trash_field rm_kept_s)" 3
  row "empty Trash: $trash_wide removed" "$(trash_field wide_s)" "rm -rf" "$(trash_field rm_wide_s)" 3
  echo "(the kept tree under $trash_dir cannot be removed without root: delete it as root, or chmod u+w its node_modules first)"
fi

if wants ending; then
  echo "== ending 10 ticked processes among 2,000 with 223 autostart entries (worst of $runs)"
  ending_line=$(QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen} "$build/bench_process_ending" "$parent" 2000 223 10 "$runs" 2>/dev/null | tail -1)
  echo "$ending_line"
  stall=$(sed -n 's/.*longest_stall_ms=\([0-9]*\).*/\1/p' <<<"$ending_line")
  notes+=("processes screen, ending 10 of 2,000: longest GUI-thread stall ${stall:-?} ms (target < 100 ms)")
fi

echo
echo "== results ($files files, seed $seed, $(nproc) CPUs, load $(cut -d' ' -f1-3 /proc/loadavg))"
printf '%-28s %11s  %-24s %11s  %7s  %s\n' "engine" "time" "tool" "time" "ratio" "target"
printf '%s\n' "${rows[@]}"
if [ "${#notes[@]}" -gt 0 ]; then printf '%s\n' "${notes[@]}"; fi
