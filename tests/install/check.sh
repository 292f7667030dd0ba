#!/usr/bin/env bash
# Installs the build into a temporary DESTDIR and checks what a user's system would get.
set -euo pipefail
build=$1
dest=$(mktemp -d)
trap 'rm -rf "$dest"' EXIT
DESTDIR="$dest" cmake --install "$build" --prefix /usr >/dev/null
root="$dest/usr"
fail=0
need() {
  for f in "$@"; do
    if [ ! -e "$root/$f" ]; then echo "missing: /usr/$f"; fail=1; fi
  done
}
need bin/lumara bin/lumara-format libexec/lumara/lumara-listing \
  share/lumara/xlsdef/lumatrix.xlsx share/lumara/help/lumara.html \
  share/applications/com.quorvant.lumara.desktop \
  share/metainfo/com.quorvant.lumara.metainfo.xml \
  share/icons/hicolor/scalable/apps/lumara.svg \
  share/man/man1/lumara.1 share/man/man1/lumara-format.1 \
  share/doc/lumara/README.md
for s in 16 24 32 48 64 128 256; do need "share/icons/hicolor/${s}x${s}/apps/lumara.png"; done

# Nothing else is installed: the compatibility kit (test server, stand-in client library,
# command server) is a development tool.
extra=$(cd "$root" && find . -type f -o -type l | sed 's|^\./||' | grep -Ev \
  '^(bin/lumara|bin/lumara-format|libexec/lumara/lumara-listing|lib/(.*/)?liblucmd\.so.*|share/lumara/(xlsdef|sample|help)/.+|share/applications/com\.quorvant\.lumara\.desktop|share/metainfo/com\.quorvant\.lumara\.metainfo\.xml|share/icons/hicolor/[^/]+/apps/lumara\.(png|svg)|share/man/man1/lumara(-format)?\.1|share/doc/lumara/README\.md)$' || true)
if [ -n "$extra" ]; then echo "installed but not part of the program:"; echo "$extra"; fail=1; fi

# No display: the answers come before any window.
out=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$root/bin/lumara" --version)
version=$(sed -n 's/^project(Lumara VERSION \([0-9.]*\).*/\1/p' "$(dirname "$0")/../../CMakeLists.txt")
[ "$out" = "lumara $version" ] || { echo "--version printed: $out"; fail=1; }
env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$root/bin/lumara" --help | grep -q '^使い方: lumara' \
  || { echo "--help printed no usage"; fail=1; }

# The shipped data lies where the installed program looks for it.
[ -d "$root/bin/../share/lumara/xlsdef" ] || { echo "shipped data not beside the program"; fail=1; }

if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$root/share/applications/com.quorvant.lumara.desktop" || fail=1
else
  echo "desktop-file-validate not installed: desktop entry not validated"
fi
if command -v appstreamcli >/dev/null; then
  appstreamcli validate --no-net "$root/share/metainfo/com.quorvant.lumara.metainfo.xml" || fail=1
else
  echo "appstreamcli not installed: metadata not validated"
fi
[ $fail -eq 0 ] && echo "install layout ok"
exit $fail
