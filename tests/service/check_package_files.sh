#!/usr/bin/env bash
# The bell service's files as the package installs them, judged without a running systemd:
#   - the unit: `systemd-analyze verify` says nothing against it, and `systemd-analyze security
#     --offline` scores its exposure 2.0 or lower;
#   - the sysusers file makes the service's user, in dialout, and the administrators' group (in
#     a root of the test's own);
#   - the D-Bus policy and the polkit actions are well-formed XML with the names the service uses;
#   - the maintainer scripts: a fresh install enables and starts nothing, an upgrade only
#     restarts a service that runs (try-restart), a removal stops it.
# Usage: check_package_files.sh SOURCE_DIR BUILT_UNIT ORVANAD
set -uo pipefail
src=$1 unit=$2 orvanad=$3
fail() { echo "FAIL: $*" >&2; exit 1; }
ok() { echo "ok: $*"; }
for tool in systemd-analyze systemd-sysusers xmllint unshare; do
    command -v "$tool" >/dev/null || fail "$tool is missing (scripts/setup.sh --tests installs it)"
done
tmp=$(mktemp -d /tmp/orvana-package-files.XXXXXX) || fail "no temporary directory"
trap 'rm -rf "$tmp"' EXIT

# ---------------------------------------------------------------- the unit
exec_start=$(sed -n 's/^ExecStart=//p' "$unit")
[[ $exec_start == /usr/libexec/orvana/orvanad || $exec_start == */libexec/orvana/orvanad ]] ||
    fail "the unit starts $exec_start, not the installed service"
# verify looks for the program it starts: the built one stands in at the same unit.
mkdir "$tmp/unit"
sed "s|^ExecStart=.*|ExecStart=$orvanad|" "$unit" >"$tmp/unit/orvanad.service"
said=$(cd "$tmp/unit" && systemd-analyze verify --man=no ./orvanad.service 2>&1)
status=$?
[[ $status -eq 0 && -z "$said" ]] || fail "systemd-analyze verify (status $status): $said"
ok "systemd-analyze verify finds nothing to say"
report=$(cd "$tmp/unit" && systemd-analyze security --offline=yes --threshold=20 ./orvanad.service 2>&1)
status=$?
score=$(sed -n 's/.*Overall exposure level for orvanad.service: \([0-9.]*\).*/\1/p' <<<"$report")
[[ -n "$score" ]] || fail "no exposure score in: $report"
[[ $status -eq 0 ]] || fail "exposure $score is above 2.0: $(grep '✗' <<<"$report")"
ok "exposure $score (at most 2.0)"
for setting in "User=orvanad" "SupplementaryGroups=dialout" "NoNewPrivileges=yes" "ProtectSystem=strict" \
    "ReadWritePaths=/run/lock" "StateDirectory=orvana" "RuntimeDirectory=orvana" "DevicePolicy=closed" \
    "DeviceAllow=char-ttyS rw" "DeviceAllow=char-ttyUSB rw" "DeviceAllow=char-ttyACM rw" "Restart=on-failure" \
    "BusName=org.orvana.Bell1"; do
    grep -qx "$setting" "$unit" || fail "the unit lacks $setting"
done
ok "the unit holds the service's user, folders, devices and restarts"

# ---------------------------------------------------------------- the users
mkdir -p "$tmp/root/etc"
printf 'root:x:0:0:root:/root:/bin/bash\n' >"$tmp/root/etc/passwd"
printf 'root:x:0:\ndialout:x:20:\n' >"$tmp/root/etc/group"
cp "$src/packaging/orvana.sysusers" "$tmp/orvana.conf"
systemd-sysusers --root="$tmp/root" "$tmp/orvana.conf" >"$tmp/sysusers.log" 2>&1 || fail "systemd-sysusers: $(cat "$tmp/sysusers.log")"
grep -q '^orvanad:x:[0-9]*:[0-9]*:' "$tmp/root/etc/passwd" || fail "no user orvanad: $(cat "$tmp/root/etc/passwd")"
grep -q '^dialout:x:20:orvanad$' "$tmp/root/etc/group" || fail "orvanad is not in dialout: $(cat "$tmp/root/etc/group")"
grep -q '^orvana:x:[0-9]*:$' "$tmp/root/etc/group" || fail "no group orvana: $(cat "$tmp/root/etc/group")"
ok "sysusers makes orvanad (in dialout) and the group orvana"

# ---------------------------------------------------------------- D-Bus and polkit
xmllint --noout "$src/packaging/org.orvana.Bell1.conf" || fail "the D-Bus policy is not well-formed"
[[ $(xmllint --xpath 'string(//policy[@user="orvanad"]/allow/@own)' "$src/packaging/org.orvana.Bell1.conf") == org.orvana.Bell1 ]] ||
    fail "the D-Bus policy does not let orvanad own org.orvana.Bell1"
[[ $(xmllint --xpath 'count(//allow[@own])' "$src/packaging/org.orvana.Bell1.conf") == 1 ]] ||
    fail "the D-Bus policy lets more than the service's user own a name"
xmllint --noout "$src/packaging/org.orvana.bell.policy" || fail "the polkit actions are not well-formed"
for action in "org.orvana.bell.configure auth_admin_keep" "org.orvana.bell.ring yes" "org.orvana.bell.shutdown yes" \
    "org.orvana.bell.read-record auth_admin_keep"; do
    read -r id active <<<"$action"
    [[ $(xmllint --xpath "string(//action[@id='$id']/defaults/allow_active)" "$src/packaging/org.orvana.bell.policy") == "$active" ]] ||
        fail "polkit action $id: allow_active is not $active"
    grep -q "\"$id\"" "$src/src/service/bell_bus.h" || fail "the service does not ask for $id"
done
ok "D-Bus policy and polkit actions"

# ---------------------------------------------------------------- the maintainer scripts
# Run with recording stand-ins for the tools they call, in a mount namespace whose /run says
# that systemd runs (as on a real machine), and a was-enabled that answers as told.
mkdir -p "$tmp/bin"
for tool in deb-systemd-helper deb-systemd-invoke systemctl systemd-sysusers; do
    cat >"$tmp/bin/$tool" <<EOF
#!/bin/sh
echo "$tool \$*" >>"$tmp/calls"
case "$tool \$1" in
  "deb-systemd-helper debian-installed") [ -e "$tmp/installed" ] ;;
  "deb-systemd-helper --quiet") [ -e "$tmp/enabled" ] ;;
esac
EOF
    chmod +x "$tmp/bin/$tool"
done
run_script() { # script, arguments...
    : >"$tmp/calls"
    unshare -m --propagation private -- sh -c 'mount -t tmpfs tmpfs /run && mkdir -p /run/systemd/system && PATH="$1:$PATH" exec sh "$2" "$3" "$4"' \
        _ "$tmp/bin" "$src/packaging/deb/$1" "$2" "${3:-}" >/dev/null 2>&1 || fail "$1 $2 ${3:-} failed"
}
starts() { grep -E 'deb-systemd-invoke (start|restart)|systemctl.* (start|restart|enable)|deb-systemd-helper enable' "$tmp/calls"; }

run_script postinst configure
grep -q "systemd-sysusers orvana.conf" "$tmp/calls" || fail "a fresh install makes no users: $(cat "$tmp/calls")"
[[ -z $(starts) ]] || fail "a fresh install starts or enables the service: $(starts)"
grep -q "try-restart" "$tmp/calls" && fail "a fresh install restarts: $(cat "$tmp/calls")"
ok "a fresh install enables and starts nothing"

touch "$tmp/installed"
run_script postinst configure 1.0.0
[[ -z $(starts) ]] || fail "an upgrade of a disabled service enables or starts it: $(starts)"
grep -qx "deb-systemd-invoke try-restart orvanad.service" "$tmp/calls" || fail "an upgrade does not try-restart: $(cat "$tmp/calls")"
ok "an upgrade restarts only a running service (try-restart), and enables nothing that was not"

touch "$tmp/enabled"
run_script postinst configure 1.0.0
grep -qx "deb-systemd-helper enable orvanad.service" "$tmp/calls" || fail "an upgrade drops the links of an enabled service: $(cat "$tmp/calls")"
grep -qE 'deb-systemd-invoke (start|restart) ' "$tmp/calls" && fail "an upgrade starts the service: $(cat "$tmp/calls")"
ok "an upgrade keeps an enabled service enabled, without starting it"

run_script prerm upgrade 1.0.1
grep -q stop "$tmp/calls" && fail "an upgrade's prerm stops the service: $(cat "$tmp/calls")"
run_script prerm remove
grep -qx "deb-systemd-invoke stop orvanad.service" "$tmp/calls" || fail "a removal leaves the service running: $(cat "$tmp/calls")"
run_script postrm purge
grep -qx "deb-systemd-helper purge orvanad.service" "$tmp/calls" || fail "a purge keeps the unit's links: $(cat "$tmp/calls")"
ok "a removal stops the service; a purge forgets its links"
