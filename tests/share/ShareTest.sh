#!/usr/bin/env bash
# check, restore and undo on a network share: a small archive seen through the delaying
# share (solvane-share, FUSE, 1 ms a request) gives the same lists, labels, journal entries
# and dates on the disk as the archive on the local disk, with one reader and lister and
# with many. Skipped (status 77) where FUSE is missing or the share can't be mounted; every
# share is unmounted on every way out.
#
#   bash ShareTest.sh SOLVANE-SHARE SOLVANE-CLI
set -uo pipefail
share=$1
cli=$2
if [[ ! -c /dev/fuse ]] || ! command -v fusermount3 >/dev/null; then
  echo "skipped: no /dev/fuse or no fusermount3 on this machine"
  exit 77
fi
base=$(mktemp -d)
mounted=()
renamer=
cleanup() {
  local m
  [[ -z $renamer ]] || { kill "$renamer" 2>/dev/null; wait "$renamer" 2>/dev/null; }
  for m in "${mounted[@]+"${mounted[@]}"}"; do
    fusermount3 -u "$m" 2>/dev/null || umount -l "$m" 2>/dev/null
  done
  rm -rf "$base"
}
trap cleanup EXIT
trap 'exit 1' INT TERM
export LANG=C.UTF-8 LC_ALL=C.UTF-8 TZ=Europe/Berlin

# The archive: mails dated by Received and Date headers in folders of several levels, some
# modified later than sent, a file that is no mail, a link to a folder and a link cycle.
archive() {
  local root=$1 f m
  for f in "" "Posteingang/" "Posteingang/2005/" "Posteingang/2006/" "Gesendet/" \
    "Archiv/Projekt 1/" "Archiv/Projekt 2/tief/" "Leer/"; do
    mkdir -p "$root/$f"
    for m in 1 2 3 4; do
      if ((m % 2)); then
        printf 'Received: from a by b for <x@y>; Tue, 15 Mar 2005 10:2%d:30 +0100\r\n\r\n' \
          "$m" >"$root/${f}m$m.eml"
      else
        printf 'Date: Wed, 6 Apr 2005 08:0%d:00 +0200\r\nSubject: x\r\n\r\n' "$m" \
          >"$root/${f}m$m.eml"
      fi
      touch -d "2024-01-1$m 09:00:00" "$root/${f}m$m.eml"
    done
    touch -d "2005-03-15 10:21:30" "$root/${f}m1.eml"  # already right
  done
  echo "no mail" >"$root/Gesendet/notiz.txt"
  touch -d "2024-01-10 09:00:00" "$root/Gesendet/notiz.txt"
  ln -s "../Gesendet" "$root/Archiv/Verweis"
  ln -s ".." "$root/Archiv/Projekt 2/tief/hoch"
}

# Mounts folder $1 at $2 with the share.
mount_share() {
  mkdir -p "$2"
  if ! "$share" "$1" "$2" --delay-ms 1; then
    echo "skipped: the share could not be mounted"
    exit 77
  fi
  mounted+=("$2")
}

unmount_share() {
  fusermount3 -u "$1"
  unset 'mounted[-1]'
}

# The dates below folder $1, as relative path and modification time.
dates() {
  (cd "$1" && find . -type f -printf '%P %T@\n' | LC_ALL=C sort)
}

failures=0
same() {  # same WHAT EXPECTED GOT
  if [[ $2 != "$3" ]]; then
    printf '%s differs:\n--- expected\n%s\n--- got\n%s\n' "$1" "$2" "$3"
    failures=$((failures + 1))
  fi
}

# Runs solvane-cli COMMAND ... with the folder last, its journals in $base/state-NAME; prints
# its output with the folder's path written as ROOT, then its status.
run() {
  local name=$1 folder=${*: -1}
  shift
  local out status
  out=$(XDG_STATE_HOME="$base/state-$name" "$cli" "$@" 2>&1)
  status=$?
  printf '%s\nstatus %d\n' "${out//$folder/ROOT}" "$status"
}

# The journal entries of the run NAME, the folder written as ROOT, without the check each
# line ends in (it sums the line with its real path).
entries() {
  local folder=$2
  cat "$base/state-$1"/solvane/journals/* 2>/dev/null | grep '^entry ' |
    sed -e "s|$folder|ROOT|g" -e 's/ [0-9A-F]\{8\}$//'
}

archive "$base/local"
want_check=$(run local check -r "$base/local")
want_restore=$(run local restore -r -j 1 "$base/local")
want_entries=$(entries local "$base/local")
want_dates=$(dates "$base/local")
[[ $want_restore == *"EML-Dateien gesamt: 32"* ]] || {
  echo "the local restore did not see the archive:"
  echo "$want_restore"
  exit 1
}

# Meanwhile another program renames a file of its own again and again, as on a busy machine:
# a look-up through the share's links that goes up ("..") must still find its file.
mkdir "$base/renamed"
perl -e 'chdir $ARGV[0] or die; open(my $f, ">", "a") or die; close $f;
  for (;;) { rename "a", "b"; rename "b", "a"; select(undef, undef, undef, 0.001) }' \
  "$base/renamed" &
renamer=$!

for jobs in 1 4 256; do
  archive "$base/src-$jobs"
  before=$(dates "$base/src-$jobs")
  mount_share "$base/src-$jobs" "$base/mnt-$jobs"
  same "check -r -j $jobs on the share" "$want_check" \
    "$(run "check-$jobs" check -r -j "$jobs" "$base/mnt-$jobs")"
  same "restore -r -j $jobs on the share" "$want_restore" \
    "$(run "share-$jobs" restore -r -j "$jobs" "$base/mnt-$jobs")"
  same "the journal of restore -r -j $jobs" "$want_entries" \
    "$(entries "share-$jobs" "$base/mnt-$jobs")"
  same "the dates after restore -r -j $jobs" "$want_dates" "$(dates "$base/src-$jobs")"
  undone=$(XDG_STATE_HOME="$base/state-share-$jobs" "$cli" undo 2>&1)
  status=$?
  after=$(dates "$base/src-$jobs")
  same "the dates after its undo" "$before" "$after"
  # What the undo said, when it left a date: its reasons name why.
  [[ $after == "$before" ]] || printf 'undo -j %s ended with status %d:\n%s\n' "$jobs" "$status" "$undone"
  unmount_share "$base/mnt-$jobs"
done

if ((failures)); then
  echo "$failures differences"
  exit 1
fi
echo "the share gave the local disk's results"
