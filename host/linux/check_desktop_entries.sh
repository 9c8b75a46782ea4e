#!/usr/bin/env bash
# Checks the desktop entry and the MIME package with the freedesktop tools:
# desktop-file-validate for the entry, a private MIME database built from the
# package for the backup type.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
desktop-file-validate "$here/vellumo.desktop"
xmllint --noout "$here/vellumo-mime.xml"
db=$(mktemp -d)
trap 'rm -rf "$db"' EXIT
mkdir -p "$db/mime/packages"
cp "$here/vellumo-mime.xml" "$db/mime/packages/"
update-mime-database "$db/mime"
grep -q '^\*\.vellumo$\|:\*\.vellumo$' "$db/mime/globs" || { echo "backup glob missing from the MIME database" >&2; exit 1; }
grep -q 'x-scheme-handler/vellumo' "$here/vellumo.desktop"
