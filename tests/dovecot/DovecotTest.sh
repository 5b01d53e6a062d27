#!/usr/bin/env bash
# Runs DovecotImap.py: a real Dovecot's imap program on standard input and output, as an
# unprivileged user, over a throw-away configuration; no daemon, no port. As root the user is
# made for this run alone and removed again; otherwise the test runs as the caller. Exits 77
# (skipped) when Dovecot is missing.
#
#   bash DovecotTest.sh PATH/solvane-cli
set -euo pipefail
cli=$(realpath "$1")
here=$(dirname "$(realpath "$0")")
imap=/usr/lib/dovecot/imap
if [[ ! -x $imap ]]; then
  echo "dovecot: skipped, no $imap (Debian package dovecot-imapd: bash scripts/setup.sh)"
  exit 77
fi

work=$(mktemp -d)
user=""
cleanup() {
  rm -rf "$work"
  # The lock keeps two runs at once from changing the user database together.
  [[ -n $user ]] && flock /tmp/solvane-dovecot-users.lock userdel "$user" 2>/dev/null
  return 0
}
trap cleanup EXIT

run=()
if [[ $(id -u) -eq 0 ]]; then
  user="solvane-imap-$$"
  flock /tmp/solvane-dovecot-users.lock \
    useradd --system --no-create-home --home-dir /nonexistent --shell /usr/sbin/nologin "$user"
  chown "$user:" "$work"
  # The program and the test must be reachable by that user.
  cp "$cli" "$here/DovecotImap.py" "$work/"
  chown "$user:" "$work/DovecotImap.py" "$work/$(basename "$cli")"
  cli=$work/$(basename "$cli")
  run=(setpriv "--reuid=$user" "--regid=$user" --clear-groups)
  export USER=$user
else
  cp "$here/DovecotImap.py" "$work/"
  export USER=${USER:-$(id -un)}
fi
cd "$work"
"${run[@]}" env -i "USER=$USER" "HOME=$work" PATH=/usr/bin:/bin TZ=Europe/Berlin LANG=C.UTF-8 \
  python3 "$work/DovecotImap.py" "$cli" "$imap" "$work/mail"
