#!/usr/bin/env bash
# Checks the Debian package in folder $1 (version $2): its control fields,
# that it holds exactly the program, its desktop entry, metadata and icons,
# that the desktop entry and metadata validate, that the icons have their
# sizes, and that the packaged program starts.
set -euo pipefail
folder=$1
version=$2
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

shopt -s nullglob
debs=("$folder"/moxautoresponder_*.deb)
[ ${#debs[@]} -eq 1 ] || { echo "FAIL: expected one package in $folder, found ${#debs[@]}" >&2; exit 1; }
deb=${debs[0]}

# Control fields.
field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = moxautoresponder ] || fail "package name: $(field Package)"
[ "$(field Version)" = "$version" ] || fail "version: $(field Version), expected $version"
depends=$(field Depends)
# The embedded engine is loaded at run time; the rest comes from the
# library scan, which must have run.
for dep in firebird3.0-server-core libfbclient2 libqt6core6 libqt6widgets6 libcurl4 libgmime-3.0-0; do
  grep -Eq "(^|, )$dep( |,|$)" <<<"$depends" || fail "Depends lacks $dep: $depends"
done

# Exactly these files, nothing from tests, benchmarks or static libraries.
expected="./usr/bin/moxautoresponder
./usr/share/applications/moxautoresponder.desktop
./usr/share/metainfo/moxautoresponder.metainfo.xml
./usr/share/icons/hicolor/scalable/apps/moxautoresponder.svg"
sizes="16 24 32 48 64 128 256"
for s in $sizes; do
  expected+=$'\n'"./usr/share/icons/hicolor/${s}x${s}/apps/moxautoresponder.png"
done
actual=$(dpkg-deb --fsys-tarfile "$deb" | tar -t | grep -v '/$' | sort)
if [ "$actual" != "$(sort <<<"$expected")" ]; then
  fail "package files differ from the expected list:"
  diff <(sort <<<"$expected") <(echo "$actual") >&2 || true
fi

root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
dpkg-deb -x "$deb" "$root"

desktop=$root/usr/share/applications/moxautoresponder.desktop
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$desktop" || fail "desktop entry does not validate"
else
  fail "desktop-file-validate is missing (scripts/install-deps.sh --for-tests installs it)"
fi
grep -qx 'Exec=moxautoresponder' "$desktop" || fail "desktop entry does not start the installed program"
grep -qx 'Icon=moxautoresponder' "$desktop" || fail "desktop entry does not name the installed icon"

metainfo=$root/usr/share/metainfo/moxautoresponder.metainfo.xml
grep -q '<launchable type="desktop-id">moxautoresponder.desktop</launchable>' "$metainfo" \
  || fail "metadata does not point at the desktop entry"
grep -q '<id>moxautoresponder</id>' "$metainfo" || fail "metadata id does not match the desktop entry"
grep -Eq 'https?://' "$metainfo" && fail "metadata refers to something remote"
if command -v appstreamcli >/dev/null; then
  # The id is the desktop entry's name, not a reverse domain name.
  appstreamcli validate --no-net --override=cid-desktopapp-is-not-rdns=info "$metainfo" \
    || fail "metadata does not validate"
fi

# PNG width and height, from the image header.
for s in $sizes; do
  png=$root/usr/share/icons/hicolor/${s}x${s}/apps/moxautoresponder.png
  [ -f "$png" ] || continue
  magic=$(od -An -tx1 -N8 "$png" | tr -d ' \n')
  [ "$magic" = 89504e470d0a1a0a ] || { fail "$png is not a PNG"; continue; }
  read -r w1 w2 w3 w4 h1 h2 h3 h4 < <(od -An -tu1 -j16 -N8 "$png")
  w=$(( (w1 << 24) | (w2 << 16) | (w3 << 8) | w4 ))
  h=$(( (h1 << 24) | (h2 << 16) | (h3 << 8) | h4 ))
  [ "$w" = "$s" ] && [ "$h" = "$s" ] || fail "icon ${s}x${s} is ${w}x${h}"
done
grep -q '<svg' "$root/usr/share/icons/hicolor/scalable/apps/moxautoresponder.svg" || fail "scalable icon is no SVG"

# The packaged (stripped) program starts and names its version.
out=$("$root/usr/bin/moxautoresponder" --version 2>&1) || fail "packaged program --version failed: $out"
grep -q "$version" <<<"$out" || fail "packaged program --version says: $out"

[ $failures -eq 0 ] || { echo "$failures problem(s) with $deb" >&2; exit 1; }
echo "package $deb: contents as expected"
