#!/usr/bin/env bash
# Proves that the Debian package installs and runs on a fresh Debian 12:
#   - checks both desktop entries with desktop-file-validate and the package with lintian;
#   - makes a fresh Debian 12 root with debootstrap, installs the package there with apt,
#   - checks the bell service's files, its user and the machine's mode, and that neither the
#     install nor an upgrade enabled or started the service;
#   - starts the installed program for a few seconds on the offscreen platform and checks the
#     schedule it wrote, and that the installed orvanactl reads it back without changing it.
# Needs root. Takes a few minutes (it downloads a minimal Debian). Not part of the test command.
set -euo pipefail
cd "$(dirname "$0")/.."

if [[ $(id -u) -ne 0 ]]; then
  echo "check-package: run as root (debootstrap and chroot need it)" >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
need=()
for p in debootstrap lintian desktop-file-utils dpkg-dev; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || need+=("$p")
done
if ((${#need[@]})); then
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${need[@]}" >/dev/null
fi

bash scripts/package.sh >/dev/null
deb=$(ls -t build-package/orvana_*.deb | head -1)
echo "package: $deb"
dpkg-deb --field "$deb" Depends

echo "== desktop-file-validate"
desktop-file-validate packaging/orvana.desktop
desktop-file-validate packaging/orvana-autostart.desktop
echo "ok"

echo "== lintian"
lintian --fail-on error --tag-display-limit 0 "$deb" || { echo "lintian reported errors" >&2; exit 1; }
echo "ok (no errors)"

root=$(mktemp -d /var/tmp/orvana-debian12.XXXXXX)
cleanup() { rm -rf --one-file-system "$root"; }
trap cleanup EXIT
mirror=$(awk '/^URIs:/ {print $2; exit}' /etc/apt/sources.list.d/debian.sources 2>/dev/null || true)
mirror=${mirror:-http://deb.debian.org/debian}
echo "== debootstrap bookworm from $mirror"
debootstrap --variant=minbase bookworm "$root" "$mirror" >/tmp/orvana-debootstrap.log 2>&1 \
  || { tail -20 /tmp/orvana-debootstrap.log; exit 1; }
cp /etc/resolv.conf "$root/etc/resolv.conf"
cp "$deb" "$root/tmp/"

# Everything inside runs in a private mount namespace with a /dev of its own: the fresh root's
# serial port 1 is a plain file, never this machine's console.
unshare -m --propagation private bash -s "$root" "$(basename "$deb")" <<'INSIDE'
set -euo pipefail
root=$1; deb=$2
mount -t proc proc "$root/proc"
mount -t tmpfs -o mode=755 tmpfs "$root/dev"
mknod -m 666 "$root/dev/null" c 1 3
mknod -m 666 "$root/dev/zero" c 1 5
mknod -m 666 "$root/dev/random" c 1 8
mknod -m 666 "$root/dev/urandom" c 1 9
touch "$root/dev/ttyS0"
echo "== apt install ./$deb in the fresh root"
chroot "$root" apt-get update -qq
chroot "$root" apt-get install -y -qq --no-install-recommends "./tmp/$deb" >/dev/null
chroot "$root" dpkg -s orvana | grep -E '^(Status|Version)'
for f in /usr/bin/orvana /usr/share/applications/orvana.desktop /etc/xdg/autostart/orvana.desktop \
         /usr/share/icons/hicolor/scalable/apps/orvana.svg /usr/share/icons/hicolor/48x48/apps/orvana.png \
         /usr/bin/orvanactl /usr/share/man/man1/orvanactl.1.gz /usr/share/bash-completion/completions/orvanactl; do
  [[ -e "$root$f" ]] || { echo "missing after install: $f" >&2; exit 1; }
done
echo "== the bell service: installed, and switched off"
for f in /usr/libexec/orvana/orvanad /lib/systemd/system/orvanad.service /usr/lib/sysusers.d/orvana.conf \
         /usr/share/dbus-1/system.d/org.orvana.Bell1.conf /usr/share/polkit-1/actions/org.orvana.bell.policy \
         /etc/orvana/mode; do
  [[ -e "$root$f" ]] || { echo "missing after install: $f" >&2; exit 1; }
done
[[ $(grep -v '^#' "$root/etc/orvana/mode") == desktop ]] || { echo "the machine's mode is not desktop after install" >&2; exit 1; }
chroot "$root" getent passwd orvanad >/dev/null || { echo "no user orvanad" >&2; exit 1; }
chroot "$root" id -nG orvanad | grep -qw dialout || { echo "orvanad is not in dialout" >&2; exit 1; }
chroot "$root" getent group orvana >/dev/null || { echo "no group orvana" >&2; exit 1; }
not_started() {
  if compgen -G "$root/etc/systemd/system/*.wants/orvanad.service" >/dev/null; then
    echo "the service was enabled by $1" >&2; exit 1
  fi
  if [[ -e "$root/run/orvana" || -e "$root/var/lib/orvana" ]]; then
    echo "the service ran after $1" >&2; exit 1
  fi
}
not_started "the install"
chroot "$root" apt-get install -y -qq --reinstall --no-install-recommends "./tmp/$deb" >/dev/null
not_started "an upgrade"
echo "ok: the service, its user, bus and polkit files and the mode (desktop) are there; nothing was enabled or started"
echo "== start the installed program for 5 seconds"
mkdir -p "$root/tmp/home/.config" "$root/tmp/run"
chmod 700 "$root/tmp/run"
rc=0
chroot "$root" env -i HOME=/tmp/home XDG_CONFIG_HOME=/tmp/home/.config XDG_RUNTIME_DIR=/tmp/run \
  QT_QPA_PLATFORM=offscreen PATH=/usr/bin:/bin timeout 5 /usr/bin/orvana >/dev/null 2>&1 || rc=$?
if [[ $rc -ne 124 ]]; then
  echo "the installed program ended by itself (exit $rc) instead of running" >&2
  exit 1
fi
store="$root/tmp/home/.config/kavro programmingqep/settings.ini"
grep -qx 'h1=8' "$store" && grep -qx 'number2=3' "$store" && grep -qx 'sond24=4' "$store" \
  || { echo "the store was not written as expected:" >&2; cat "$store" >&2; exit 1; }
echo "ok: the program ran and wrote its schedule ($(grep -c = "$store") keys)"
echo "== orvanactl reads it back"
before=$(sha256sum "$store")
next=$(chroot "$root" env -i HOME=/tmp/home XDG_CONFIG_HOME=/tmp/home/.config TZ=UTC PATH=/usr/bin:/bin \
  /usr/bin/orvanactl --json --at "2026-03-02 07:59:59" next)
grep -q '"time": "8:00:00"' <<<"$next" || { echo "orvanactl did not name 8:00:00:" >&2; echo "$next" >&2; exit 1; }
[[ $(sha256sum "$store") == "$before" ]] || { echo "orvanactl changed the store" >&2; exit 1; }
echo "ok: orvanactl named the next bell and left the store as it was"
umount "$root/dev" "$root/proc"
INSIDE
echo "== package check passed"
