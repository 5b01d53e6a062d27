"""A real Dovecot sees the dates solvane-cli restores in a Maildir store.

Dovecot's imap program runs on standard input and output, pre-authenticated, over a
throw-away configuration: no daemon, no port. Runs as the user it is started as, in WORK,
which it owns:

    python3 DovecotImap.py SOLVANE_CLI IMAP_PROGRAM WORK
"""

import datetime
import email.utils
import imaplib
import os
import re
import shutil
import subprocess
import sys
import time

CLI, IMAP, WORK = sys.argv[1:4]
os.makedirs(WORK, exist_ok=True)
os.environ["XDG_STATE_HOME"] = os.path.join(WORK, "state")

# Each mail's Date field; Dovecot gets the same moment as its arrival date. Whole even
# seconds: a restored time has the two-second steps of the packed file date.
MAILS = {
    "INBOX": [
        ("<1@example.org>", "Tue, 15 Mar 2005 10:20:30 +0100"),
        ("<2@example.org>", "Sat, 02 Jul 2011 23:59:58 -0700"),
        ("<3@example.org>", "Mon, 29 Feb 2016 00:00:00 +0000"),
    ],
    "Sent": [("<4@example.org>", "Fri, 24 Dec 2021 18:30:12 +0530")],
}


def config(name):
    """A configuration whose mails lie in WORK/name and whose index lies apart from them."""
    path = os.path.join(WORK, name + ".conf")
    with open(path, "w") as conf:
        conf.write(
            f"mail_location = maildir:{WORK}/{name}:INDEX={WORK}/{name}-index\n"
            f"base_dir = {WORK}/run\n"
            f"log_path = {WORK}/dovecot.log\n"
            "ssl = no\n"
        )
    return path


def session(conf):
    command = f"env -i USER={os.environ['USER']} HOME={WORK} TZ=UTC {IMAP} -c {conf}"
    return imaplib.IMAP4_stream(command)


def moment(text):
    """Seconds since 1970 of an RFC 5322 date or an IMAP INTERNALDATE."""
    if re.match(r"^\d{1,2}-[A-Z][a-z]{2}-\d{4} ", text):
        return datetime.datetime.strptime(text, "%d-%b-%Y %H:%M:%S %z").timestamp()
    return email.utils.parsedate_to_datetime(text).timestamp()


def deliver(conf):
    imap = session(conf)
    imap.create("Sent")
    for folder, mails in MAILS.items():
        for message_id, date in mails:
            text = (
                f"From: Anna <anna@example.org>\r\nTo: bert@example.net\r\n"
                f"Message-ID: {message_id}\r\nDate: {date}\r\nSubject: {message_id}\r\n"
                f"\r\nHallo Bert\r\n"
            )
            arrival = email.utils.parsedate_to_datetime(date)
            ok, _ = imap.append(folder, None, imaplib.Time2Internaldate(arrival), text.encode())
            assert ok == "OK", ok
    imap.logout()


def arrival_dates(conf):
    """The INTERNALDATE of every mail, by Message-ID, as Dovecot answers (and caches) it."""
    imap = session(conf)
    dates = {}
    for folder in MAILS:
        imap.select(folder, readonly=True)
        ok, data = imap.fetch("1:*", "(INTERNALDATE BODY.PEEK[HEADER.FIELDS (MESSAGE-ID)])")
        assert ok == "OK", data
        for item in data:
            if not isinstance(item, tuple):
                continue
            internal = re.search(rb'INTERNALDATE "([^"]+)"', item[0]).group(1).decode()
            message_id = re.search(rb"<[^>]+>", item[1]).group(0).decode()
            dates[message_id] = moment(internal)
        imap.close()
    imap.logout()
    return dates


def cli(*args):
    run = subprocess.run([CLI, *args], capture_output=True, text=True)
    print(f"$ solvane-cli {' '.join(args)}  (status {run.returncode})\n{run.stdout}{run.stderr}")
    assert run.returncode == 0, run.returncode
    return run


def expect(what, got, wanted):
    if got != wanted:
        print(f"FAILED: {what}\n  got:    {got}\n  wanted: {wanted}")
        sys.exit(1)
    print(f"ok: {what}")


def main():
    sent_dates = {m: moment(d) for mails in MAILS.values() for m, d in mails}

    # 1-2. Delivered, and their arrival dates cached by Dovecot.
    original = config("Maildir")
    deliver(original)
    expect("Dovecot gives each delivered mail its date", arrival_dates(original), sent_dates)
    expect("Dovecot keeps them in its cache",
           os.path.isfile(f"{WORK}/Maildir-index/.INBOX/dovecot.index.cache"), True)

    # 3-4. The Maildir copied without its times, as a migration does: today in every client.
    copy = config("Copy")
    shutil.copytree(f"{WORK}/Maildir", f"{WORK}/Copy", copy_function=shutil.copyfile)
    copied = arrival_dates(copy)
    today = time.time()
    expect("after the copy every mail arrived today",
           all(abs(t - today) < 3600 for t in copied.values()), True)

    # A restore without --dovecot-cache: the files have their dates, Dovecot still its cache.
    index = f"{WORK}/Copy-index"
    told = cli("restore", "--maildir", "--dovecot-index", index, f"{WORK}/Copy")
    expect("the restore names the caches",
           f"{index}/.INBOX/dovecot.index.cache" in told.stderr and f"{index}/.Sent/dovecot.index.cache"
           in told.stderr, True)
    expect("Dovecot serves its cached dates while the cache stays", arrival_dates(copy), copied)
    cli("undo")

    # 5-6. Restored with the caches removed: each mail's own date, to the second.
    cli("restore", "--maildir", "--dovecot-cache", "--dovecot-index", index, f"{WORK}/Copy")
    expect("after restore --dovecot-cache Dovecot gives each mail its date",
           arrival_dates(copy), sent_dates)

    # 7. Undone: the times of before the restore again, also in Dovecot.
    cli("undo")
    expect("after undo Dovecot gives the times of before the restore", arrival_dates(copy), copied)
    print("dovecot: every step saw the dates it should")


if __name__ == "__main__":
    main()
