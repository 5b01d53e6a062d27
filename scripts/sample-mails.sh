# Sourced by the screenshot scripts: writes the small sample archive the pictures show into
# the folder "$1" (six mails, two of them in a sub-folder, some dated later than sent, one
# without a date).
sample_mails() {
  local folder=$1
  mkdir -p "$folder/Archiv 2005"
  mail() {  # mail FILE HEADER-LINE MODIFIED
    printf '%s\r\nFrom: a@example.org\r\nSubject: Probe\r\n\r\nText\r\n' "$2" >"$folder/$1"
    touch -d "$3" "$folder/$1"
  }
  mail "Angebot.eml" "Date: Tue, 15 Mar 2005 10:20:30 +0100" "2005-03-18 10:20:30"
  mail "Rechnung März.eml" "Date: Wed, 6 Apr 2005 08:00:00 +0200" "2005-04-06 08:00:00"
  mail "Einladung.eml" "Date: Fri, 1 Jul 2005 17:45:00 +0200" "2024-01-10 09:00:00"
  mail "Archiv 2005/Auftrag.eml" "Date: Mon, 3 Jan 2005 09:00:00 +0100" "2024-01-10 09:00:00"
  mail "Archiv 2005/Ελληνικά.eml" "Date: Mon, 3 Jan 2005 09:00:00 +0100" "2005-01-03 09:00:00"
  mail "Entwurf.eml" "X-Draft: ja" "2024-01-10 09:00:00"  # no date: the window says so
}
