#!/bin/sh
# Validates the desktop entry and the AppStream metadata with Debian's
# validators. The messages allowed to remain are named here: the project has
# no web address, screenshot address or update contact yet; the id's capitals
# are its desktop entry's name; and the validators of Debian 12 predate
# <developer> (appstreamcli 0.16.1) and <developer>, <branding> and
# <supports> (appstream-util 0.8.2), so a copy without those is checked too.
set -e
dir=$(cd "$(dirname "$0")/../data/linux" && pwd)
id=io.pitapitabox.PitaPitaBox
metainfo=$dir/$id.metainfo.xml
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
status=0

desktop-file-validate "$dir/$id.desktop" || status=1

# Every line of output must be an allowed message (or validators' chatter).
only_allowed() {
  tool=$1 allowed=$2
  shift 2
  "$@" >"$scratch/out" 2>&1 || true
  if grep -v -E "$allowed" "$scratch/out" | grep -q .; then
    echo "$tool: messages beyond the allowed ones:"
    grep -v -E "$allowed" "$scratch/out"
    status=1
  fi
}

only_allowed appstreamcli \
  '^P: |^I: [^ ]+:[0-9]+: unknown-tag developer$|^$|^✔ Validation was successful' \
  appstreamcli validate --pedantic --no-net "$metainfo"
grep -q '^✔ Validation was successful' "$scratch/out" || { cat "$scratch/out"; status=1; }

strict_allowed='FAILED:$|<update_contact> is not present|<url> is not present|^Validation of files failed$'
only_allowed appstream-util "$strict_allowed|XML data contains unknown tag" \
  appstream-util validate-strict --nonet "$metainfo"
# The copy without the tags it does not know must not meet an unknown tag.
/usr/bin/python3 - "$metainfo" "$scratch/$id.metainfo.xml" <<'PY'
import re, sys
text = open(sys.argv[1], encoding="utf-8").read()
for tag in ("developer", "branding", "supports"):
    text = re.sub(r"\s*<%s\b.*?</%s>" % (tag, tag), "", text, flags=re.S)
open(sys.argv[2], "w", encoding="utf-8").write(text)
PY
only_allowed appstream-util "$strict_allowed" appstream-util validate-strict --nonet "$scratch/$id.metainfo.xml"

[ $status -eq 0 ] && echo "desktop entry and metainfo: valid (only the allowed messages)"
exit $status
