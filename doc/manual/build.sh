#!/bin/sh
# Makes the HTML manuals from their Markdown sources. Needs nothing but python3.
# Run it after editing a manual; the HTML files are kept next to the sources.
set -eu
cd "$(dirname "$0")"
for lang in en cs de; do
  [ -f "fenrola04_$lang.md" ] || { echo "build.sh: fenrola04_$lang.md is missing" >&2; exit 1; }
  python3 md2html.py "fenrola04_$lang.md" "fenrola04_$lang.html" "$lang"
  echo "fenrola04_$lang.html"
done
