#!/usr/bin/env bash
# Runs install_missing_packages against stand-ins for dpkg-query, apt-get, sudo and id on PATH,
# with a made-up package list: which packages it asks for, the one line it prints, the log, sudo.
set -uo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
packages_sh="$here/../../scripts/packages.sh"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failures=0
passed=0

mkdir -p "$work/bin"
# Installed packages are the words of $FAKE_INSTALLED; apt-get records its calls and fails on
# install when $FAKE_APT_FAILS is set; id -u answers $FAKE_UID.
cat >"$work/bin/dpkg-query" <<'SH'
#!/usr/bin/env bash
pkg="${!#}"
for p in $FAKE_INSTALLED; do [ "$p" = "$pkg" ] && { printf 'install ok installed'; exit 0; }; done
exit 1
SH
cat >"$work/bin/apt-get" <<'SH'
#!/usr/bin/env bash
echo "apt-get $* frontend=${DEBIAN_FRONTEND:-}" >>"$FAKE_CALLS"
echo "apt says: working on $*"
if [ -n "${FAKE_APT_FAILS:-}" ] && [ "$1" != update ]; then echo "E: Unable to locate package"; exit 100; fi
SH
cat >"$work/bin/sudo" <<'SH'
#!/usr/bin/env bash
echo "sudo $1" >>"$FAKE_CALLS"
# Like sudo's env_reset: the command does not see the caller's DEBIAN_FRONTEND.
exec env -u DEBIAN_FRONTEND "$@"
SH
cat >"$work/bin/id" <<'SH'
#!/usr/bin/env bash
echo "$FAKE_UID"
SH
chmod +x "$work/bin/"*

# run NAME INSTALLED UID APT_FAILS [PACKAGE...]: runs the function in a fresh shell on fake-a
# fake-b fake-c as BLOCKHOP_PACKAGES, given the packages named, if any.
run() {
  local name="$1"
  rm -f "$work/calls" "$work/install.log"
  touch "$work/calls"
  PATH="$work/bin:$PATH" FAKE_INSTALLED="$2" FAKE_UID="$3" FAKE_APT_FAILS="$4" \
    FAKE_CALLS="$work/calls" BLOCKHOP_INSTALL_LOG="$work/install.log" \
    bash -c 'source "$1"; shift; BLOCKHOP_PACKAGES=(fake-a fake-b fake-c); install_missing_packages "$@"' \
    _ "$packages_sh" "${@:5}" >"$work/out" 2>"$work/err"
  status=$?
  out="$(cat "$work/out")"
  err="$(cat "$work/err")"
  calls="$(cat "$work/calls")"
  log="$(cat "$work/install.log" 2>/dev/null)"
  current="$name"
}
check() {  # check DESCRIPTION COMMAND...
  if "${@:2}"; then passed=$((passed + 1)); else
    failures=$((failures + 1))
    echo "FAIL [$current] $1"
    printf '  status=%s\n  out=%s\n  err=%s\n  calls=%s\n' "$status" "$out" "$err" "$calls"
  fi
}
has() { [[ "$1" == *"$2"* ]]; }

run "all installed" "fake-a fake-b fake-c" 0 ""
check "succeeds" [ "$status" -eq 0 ]
check "prints nothing" [ -z "$out$err" ]
check "calls no apt-get" [ -z "$calls" ]

run "two missing, as root" "fake-b" 0 ""
check "succeeds" [ "$status" -eq 0 ]
check "one line naming the missing" [ "$out" = "Installing 2 missing package(s): fake-a fake-c (log: $work/install.log)" ]
check "installs only the missing" has "$calls" "apt-get install -y -qq --no-install-recommends fake-a fake-c frontend=noninteractive"
check "updates first" has "$(head -n 1 <<<"$calls")" "apt-get update"
check "no sudo as root" eval '! has "$calls" sudo'
check "apt output kept in the log" has "$log" "apt says: working on install"
check "apt output not on the terminal" eval '! has "$out$err" "apt says"'

run "missing, not root" "" 1000 ""
check "succeeds" [ "$status" -eq 0 ]
check "through sudo" has "$calls" "sudo env"
check "frontend survives sudo" has "$calls" "fake-a fake-b fake-c frontend=noninteractive"

run "a group named, one missing" "fake-a fake-x" 0 "" fake-x fake-y
check "succeeds" [ "$status" -eq 0 ]
check "installs only the group's missing" has "$calls" "--no-install-recommends fake-y frontend"
check "leaves the default list alone" eval '! has "$calls" fake-b'

run "apt fails" "fake-a" 0 1
check "fails" [ "$status" -ne 0 ]
check "says what failed" has "$err" "error: installing fake-b fake-c failed"
check "shows the log's end" has "$err" "E: Unable to locate package"

echo "$passed passed, $failures failed"
[ "$failures" -eq 0 ]
