#!/usr/bin/env bash
# The Debian package as a user gets it: made by cpack from this build, its contents and control
# fields checked, unpacked with dpkg-deb -x into a temporary folder and its programs run from
# there without a display (they must find their own data; Qt comes from the system), the bash
# completion held against the command line's own usage, and lintian with no error.
#   package_test.sh <build dir> <sanitizer build: ON|OFF>
# Exits 77 (skipped, with the reason) in a sanitizer build, whose binaries are no package's, and
# where dpkg-deb or lintian is missing (scripts/deps.sh installs them).
set -uo pipefail
build=$(realpath "$1")
sanitize=$2

skip() { echo "SKIPPED: $*"; exit 77; }
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

[[ $sanitize == ON ]] && skip "the sanitizer build makes no package (its binaries need libasan)"
for tool in dpkg-deb lintian; do
  command -v "$tool" >/dev/null || skip "$tool is missing (scripts/deps.sh installs it)"
done
for tool in cpack file dpkg-shlibdeps; do
  command -v "$tool" >/dev/null || { echo "FAIL: $tool is missing (scripts/deps.sh)"; exit 1; }
done

work=$(realpath "$(mktemp -d)")
trap 'rm -rf "$work"' EXIT

# --- The package, made in a folder of its own so that the build tree keeps no trace of the test.
if ! cpack --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1; then
  cat "$work/cpack.log"
  echo "FAIL: cpack did not make the package"
  exit 1
fi
debs=("$work"/out/*.deb)
if [[ ${#debs[@]} -ne 1 || ! -f ${debs[0]} ]]; then
  cat "$work/cpack.log"
  echo "FAIL: cpack made ${#debs[@]} packages, not one: ${debs[*]}"
  exit 1
fi
deb=${debs[0]}
echo "package: $(basename "$deb"), $(stat -c %s "$deb") bytes"

# --- Control fields.
field() { dpkg-deb -f "$deb" "$1"; }
depends=$(field Depends)
echo "Depends: $depends"
# The libraries the programs link, and what Qt loads at run time: the window system's plug-ins
# and the SQLite driver of the history.
for package in libqt6core6 libqt6gui6 libqt6widgets6 libqt6serialport6 libqt6charts6 \
  libqt6sql6 libqt6printsupport6 qt6-qpa-plugins libqt6sql6-sqlite; do
  [[ ", $depends," == *", $package"[\ ,]* ]] || fail "Depends lacks $package"
done
[[ $depends == *asan* || $depends == *ubsan* ]] && fail "Depends names a sanitizer library"
for name in Package Version Architecture Maintainer Section Description; do
  [[ -n $(field "$name") ]] || fail "control field $name is empty"
done
[[ $(field Maintainer) =~ ^[^\<]+\ \<[^@\>]+@[^\>]+\>$ ]] || fail "Maintainer is not 'Name <address>'"
version=$(field Version)

# --- Contents.
dpkg-deb -c "$deb" | awk '{print $6}' | sed 's|^\./|/|' >"$work/list"
while read -r path; do
  grep -qx "$path" "$work/list" || fail "the package lacks $path"
done <<'PATHS'
/usr/bin/fenrola04
/usr/bin/fenrola04-cli
/usr/bin/fenrola04-sim
/usr/share/fenrola04/manual/fenrola04_en.html
/usr/share/fenrola04/manual/fenrola04_cs.html
/usr/share/fenrola04/manual/fenrola04_de.html
/usr/share/applications/cz.fenrola.fenrola04.desktop
/usr/share/icons/hicolor/scalable/apps/cz.fenrola.fenrola04.svg
/usr/share/icons/hicolor/64x64/apps/cz.fenrola.fenrola04.png
/usr/share/metainfo/cz.fenrola.fenrola04.metainfo.xml
/usr/share/mime/packages/fenrola04.xml
/usr/share/man/man1/fenrola04.1.gz
/usr/share/man/man1/fenrola04-cli.1.gz
/usr/share/man/man1/fenrola04-sim.1.gz
/usr/share/bash-completion/completions/fenrola04-cli
/usr/share/doc/fenrola04/copyright
/usr/share/doc/fenrola04/changelog.gz
PATHS
grep -q '^/usr/share/metainfo/.*\.metainfo\.xml$' "$work/list" || fail "the package lacks AppStream metadata"
# Nothing of the build or the tests comes along.
grep -E '/(test_|bench_)|/include/|\.a$' "$work/list" && fail "the package carries build or test files"

root="$work/root"
dpkg-deb -x "$deb" "$root"

for program in fenrola04 fenrola04-cli fenrola04-sim; do
  kind=$(file -b "$root/usr/bin/$program")
  [[ $kind == *ELF* && $kind == *", stripped"* ]] || fail "$program is not a stripped executable: $kind"
  # Debian's hardening of the link: relocations made read-only after they are all resolved at
  # the start (relro and bindnow).
  readelf -lW "$root/usr/bin/$program" | grep -q 'GNU_RELRO' || fail "$program is linked without relro"
  readelf -dW "$root/usr/bin/$program" | grep -qE 'BIND_NOW|FLAGS_1.*\bNOW\b' ||
    fail "$program is linked without bindnow"
done

# --- The desktop: the entry, the icon and the metadata carry the AppStream id as their names,
# and a file manager opens *.ign files with the window, which takes the file as its argument.
id=cz.fenrola.fenrola04
desktop="$root/usr/share/applications/$id.desktop"
metainfo="$root/usr/share/metainfo/$id.metainfo.xml"
key() { sed -n "s/^$1=//p" "$desktop"; }
[[ $(key Exec) == "fenrola04 %f" ]] || fail "the desktop entry's Exec is '$(key Exec)', not 'fenrola04 %f'"
[[ $(key Icon) == "$id" ]] || fail "the desktop entry's Icon is '$(key Icon)', not $id"
[[ ";$(key MimeType)" == *";application/x-fenrola04-set;"* ]] ||
  fail "the desktop entry's MimeType lacks application/x-fenrola04-set: $(key MimeType)"
grep -qF "<id>$id</id>" "$metainfo" || fail "the AppStream metadata's id is not $id"
grep -qF "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$metainfo" ||
  fail "the AppStream metadata does not launch $id.desktop"
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$desktop" >"$work/desktop.log" 2>&1 ||
    fail "desktop-file-validate: $(cat "$work/desktop.log")"
else
  echo "note: desktop-file-validate is missing, the desktop entry is not validated (scripts/deps.sh)"
fi
# The MIME database built from the package's file alone knows *.ign as the type the entry opens.
if command -v update-mime-database >/dev/null; then
  mkdir -p "$work/mime/packages"
  cp "$root/usr/share/mime/packages/fenrola04.xml" "$work/mime/packages/"
  if update-mime-database "$work/mime" >"$work/mime.log" 2>&1; then
    grep -qx '50:application/x-fenrola04-set:\*\.ign' "$work/mime/globs2" ||
      fail "the MIME database does not give *.ign the type application/x-fenrola04-set: $(cat "$work/mime/globs2")"
    for language in cs de; do
      grep -q "xml:lang=\"$language\"" "$work/mime/application/x-fenrola04-set.xml" ||
        fail "the MIME type has no $language comment"
    done
  else
    fail "update-mime-database refused the package's MIME file: $(cat "$work/mime.log")"
  fi
else
  echo "note: update-mime-database is missing, the MIME type is not checked (scripts/deps.sh)"
fi

# --- One licence everywhere: the copyright file's and the AppStream metadata's.
copyright="$root/usr/share/doc/fenrola04/copyright"
grep -qx 'License: GPL-3.0-or-later' "$copyright" || fail "the copyright file names another licence"
grep -qF '/usr/share/common-licenses/GPL-3' "$copyright" ||
  fail "the copyright file does not point at /usr/share/common-licenses/GPL-3"
grep -qF '<project_license>GPL-3.0-or-later</project_license>' "$metainfo" ||
  fail "the AppStream metadata names another licence"

# --- The programs, run from the unpacked tree without a display.
run() { env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM HOME="$work/home" "$@"; }
mkdir -p "$work/home"
if help=$(run "$root/usr/bin/fenrola04" --help 2>"$work/help.err"); then
  [[ $help == "Usage: fenrola04 "* ]] || fail "fenrola04 --help printed no usage: $help"
  # Help > Contents finds the manual that came with the program, wherever it was unpacked.
  manual="$root/usr/share/fenrola04/manual/fenrola04_en.html"
  grep -qxF "Manual (Help > Contents): $manual" <<<"$help" ||
    fail "fenrola04 --help does not name the unpacked manual $manual: $(grep Manual <<<"$help")"
  [[ -s $work/help.err ]] && fail "fenrola04 --help wrote to standard error: $(cat "$work/help.err")"
else
  fail "fenrola04 --help failed without a display: $(cat "$work/help.err")"
fi
printed=$(run "$root/usr/bin/fenrola04" --version 2>&1)
[[ $printed == "fenrola04 $version" ]] || fail "fenrola04 --version printed '$printed', not the package's $version"
if types=$(run "$root/usr/bin/fenrola04-cli" types 2>"$work/types.err"); then
  [[ $(wc -l <<<"$types") -eq 29 ]] || fail "fenrola04-cli types listed $(wc -l <<<"$types") types, not 29"
else
  fail "fenrola04-cli types failed: $(cat "$work/types.err")"
fi
run "$root/usr/bin/fenrola04-sim" --help >/dev/null 2>&1 || fail "fenrola04-sim --help failed"

# --- Every file that names the version names the package's.
latest=$(zcat "$root/usr/share/doc/fenrola04/changelog.gz")
[[ ${latest%%$'\n'*} == "fenrola04 ($version) "* ]] ||
  fail "the changelog's latest entry is not of version $version: ${latest%%$'\n'*}"
for page in "$root"/usr/share/man/man1/*.1.gz; do
  heading=$(zcat "$page" | grep '^\.TH ')
  [[ $heading == *"\"fenrola04 $version\""* ]] || fail "$(basename "$page") names another version: $heading"
done
grep -q "<release version=\"$version\"" "$root"/usr/share/metainfo/*.metainfo.xml ||
  fail "the AppStream metadata has no release $version"

# --- The manual pages read without a warning from man.
if command -v man >/dev/null; then
  for page in "$root"/usr/share/man/man1/*.1.gz; do
    warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$page" 2>&1 >/dev/null)
    [[ -z $warnings ]] || fail "$(basename "$page"): $warnings"
  done
fi

# --- AppStream metadata, checked offline.
if command -v appstreamcli >/dev/null; then
  for meta in "$root"/usr/share/metainfo/*.metainfo.xml; do
    appstreamcli validate --no-net "$meta" >"$work/appstream.log" 2>&1 ||
      fail "appstreamcli validate $(basename "$meta"): $(cat "$work/appstream.log")"
  done
else
  echo "note: appstreamcli is missing, the AppStream metadata is not validated (scripts/deps.sh)"
fi

# --- The bash completion offers exactly the commands and options the tool's usage names.
cli="$root/usr/bin/fenrola04-cli"
complete_words() {
  # The completion of the last of the given words, sorted, one a line.
  bash -c 'source "$1"; shift; COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1))
           _fenrola04_cli; printf "%s\n" "${COMPREPLY[@]}" | sort -u' \
    _ "$root/usr/share/bash-completion/completions/fenrola04-cli" fenrola04-cli "$@"
}
mapfile -t commands < <(run "$cli" --help | sed -n '/^Commands:/,/^$/p' |
  sed -n 's/^  \([a-z][a-z]*\( [a-z][a-z]*\)\?\)\( .*\)\?$/\1/p' | sed 's/ \(--\|\[\).*//')
[[ ${#commands[@]} -ge 10 ]] || fail "found ${#commands[@]} commands in fenrola04-cli --help"
offered=$(complete_words "")
for command in "${commands[@]}"; do
  first=${command%% *}
  grep -qx "$first" <<<"$offered" || fail "completion does not offer the command '$first'"
  if [[ $command == *" "* ]]; then
    grep -qx "${command#* }" <<<"$(complete_words "$first" "")" ||
      fail "completion does not offer '${command#* }' after '$first'"
  fi
  # shellcheck disable=SC2086
  usage_options=$( (echo --help; run "$cli" $command --help | grep -oE '^  (-o, )?--[a-z-]+' |
    grep -oE -- '-o|--[a-z-]+') | sort -u)
  # shellcheck disable=SC2086
  completed_options=$(complete_words $command -)
  [[ $usage_options == "$completed_options" ]] ||
    fail "completion of '$command -' offers [$(echo $completed_options)], the usage names [$(echo $usage_options)]"
done
[[ $(complete_words defaults --type "") == "$(seq 0 28 | sort -u)" ]] ||
  fail "completion of --type offers other codes than 0..28"
usage_actions=$(run "$cli" history --help | sed -n 's/.*--action NAME *one of //p' | tr -d ' ' |
  tr ',' '\n' | sort -u)
[[ -n $usage_actions && $(complete_words history --action "") == "$usage_actions" ]] ||
  fail "completion of --action differs from the usage's actions: $(echo $usage_actions)"

# --- lintian: no error. Its whole output is shown, warnings included, for whoever reads the log.
lintian --tag-display-limit 0 "$deb" >"$work/lintian.log" 2>&1
echo "lintian:"
sed 's/^/  /' "$work/lintian.log"
grep -q '^E: ' "$work/lintian.log" && fail "lintian reports errors"

if [[ $failures -gt 0 ]]; then
  echo "$failures check(s) failed"
  exit 1
fi
echo "package checked: $(basename "$deb")"
