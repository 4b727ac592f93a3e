#!/usr/bin/env bash
# The package's polkit rule, evaluated as polkit evaluates it (polkitd on Debian 12 runs its rules
# in duktape; so does this check, with `duk` and a small stand-in of polkit's rule interface):
# it answers yes to the service's user for the two power-off actions of logind, and nothing at
# all (so that the other rules and the defaults decide) to any other user or for any other action
# known on this machine (every polkit action installed here, and the bell's own).
# Usage: check_polkit_rules.sh SOURCE_DIR
set -uo pipefail
src=$1
rules=$src/packaging/orvanad-power-off.rules
fail() { echo "FAIL: $*" >&2; exit 1; }
ok() { echo "ok: $*"; }
command -v duk >/dev/null || fail "duk is missing (scripts/setup.sh --tests installs duktape)"
tmp=$(mktemp -d /tmp/orvana-polkit-rules.XXXXXX) || fail "no temporary directory"
trap 'rm -rf "$tmp"' EXIT

yes_actions="org.freedesktop.login1.power-off org.freedesktop.login1.power-off-multiple-sessions"
# Every action known here, and those near the two that must stay with their defaults.
actions=$(
    for policy in /usr/share/polkit-1/actions/*.policy "$src/packaging/org.orvana.bell.policy"; do
        [[ -f $policy ]] && xmllint --xpath '//action/@id' "$policy" 2>/dev/null | sed -E 's/ *id="([^"]*)"/\1\n/g'
    done
    printf '%s\n' $yes_actions org.freedesktop.login1.power-off-ignore-inhibit org.freedesktop.login1.reboot \
        org.freedesktop.login1.halt org.freedesktop.login1.suspend org.freedesktop.systemd1.manage-units \
        org.orvana.bell.configure org.orvana.bell.shutdown
)
actions=$(grep -v '^$' <<<"$actions" | sort -u)
(($(wc -l <<<"$actions") >= 10)) || fail "too few actions to ask about: $actions"

# polkit's side, as its rules see it: addRule, the results, a subject and an action. A rule that
# logs or spawns fails the check (the service's question must stay a plain answer).
cat >"$tmp/polkit.js" <<'JS'
var rules = [];
var polkit = {
    Result: { NO: "no", YES: "yes", AUTH_SELF: "auth_self", AUTH_SELF_KEEP: "auth_self_keep",
              AUTH_ADMIN: "auth_admin", AUTH_ADMIN_KEEP: "auth_admin_keep", NOT_HANDLED: null },
    addRule: function (rule) { rules.push(rule); },
    addAdminRule: function () { throw new Error("the rule file changes who administrators are"); },
    log: function () { throw new Error("the rule file logs"); },
    spawn: function () { throw new Error("the rule file runs a program"); },
};
function decide(user, groups, id) {
    var subject = { user: user, groups: groups, pid: 4242, seat: "", session: "", local: false, active: false,
                    isInGroup: function (g) { return groups.indexOf(g) >= 0; },
                    isInNetGroup: function () { return false; } };
    var action = { id: id, lookup: function () { return undefined; } };
    for (var i = 0; i < rules.length; ++i) {
        var result = rules[i](action, subject);
        if (result !== undefined && result !== null)
            return String(result);
    }
    return "none";
}
JS
# The cases: who asks (a user and its groups), for every action.
{
    echo 'var actions = ['
    sed 's/.*/"&",/' <<<"$actions"
    echo '];'
    cat <<'JS'
var askers = [
    ["orvanad", ["orvanad", "dialout"]],
    ["root", ["root"]],
    ["bell-admin", ["bell-admin", "orvana"]],
    ["teacher", ["teacher", "orvanad"]],
    ["orvanad2", ["orvanad2"]],
    ["Orvanad", ["Orvanad"]],
    ["nobody", ["nogroup"]],
];
if (rules.length !== 1)
    throw new Error("the file adds " + rules.length + " rules");
for (var a = 0; a < askers.length; ++a)
    for (var i = 0; i < actions.length; ++i)
        print(askers[a][0] + " " + actions[i] + " " + decide(askers[a][0], askers[a][1], actions[i]));
JS
} >"$tmp/cases.js"

duk "$tmp/polkit.js" "$rules" "$tmp/cases.js" >"$tmp/answers" 2>"$tmp/duk.err" || fail "duk: $(cat "$tmp/duk.err" "$tmp/answers")"
expected=$(for a in $yes_actions; do echo "orvanad $a yes"; done | sort)
said=$(awk '$3 != "none"' "$tmp/answers" | sort)
[[ $said == "$expected" ]] ||
    fail "the rule answers ($(wc -l <<<"$said") answers, the first shown): $(head -n 8 <<<"$said"); expected only: $expected"
asked=$(wc -l <"$tmp/answers")
(($(awk '$3 == "none"' "$tmp/answers" | wc -l) == asked - 2)) || fail "some answers are neither yes nor none: $(cat "$tmp/answers")"
ok "yes to orvanad for power-off and power-off-multiple-sessions only; nothing said in the other $((asked - 2)) cases ($(wc -l <<<"$actions") actions, 7 askers)"
