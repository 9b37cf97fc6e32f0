#!/usr/bin/env bash
# End-to-end cases for the Windows build, run under wine:
#
#   tests/windows/run-e2e.sh BUILD_DIR
#
# BUILD_DIR/velum.exe runs in a wine prefix of its own (BUILD_DIR/e2e-wine,
# kept between runs: its first start takes a while) against fake Firefox
# profiles laid out from Linux under the prefix's %APPDATA%, with themes
# served over HTTP from 127.0.0.1 as a forge serves them without git (the
# reference advertisement and zip archives). Under wine a Windows program can
# start a Linux program but gets neither its output nor its exit status, so
# velum.exe sees either no git at all (VELUM_GIT=none, the archive path) or
# the stand-in programs built here from tests/windows/standins/ with the same
# toolchain (they record their arguments and answer --version).
#
# One line per case ("ok", "FAIL" or "skip" with the reason), then a count;
# the exit status is 1 when a case failed. The gallery cases are skipped when
# ../shared/gallery is absent; their byte-for-byte comparison with the Linux
# build needs build/velum (or VELUM_LINUX): without it they report "skip",
# never "ok". ./dev test --windows builds build/velum first.
#
# Needs: wine, x86_64-w64-mingw32-g++-posix, git, python3, timeout.
set -u

if [ $# -ne 1 ]; then
  echo "usage: $0 BUILD_DIR" >&2
  exit 2
fi
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
BUILD=$(cd "$1" && pwd) || exit 2
VELUM_EXE=$BUILD/velum.exe
LINUX_VELUM=${VELUM_LINUX:-$ROOT/build/velum}
GALLERY=${VELUM_GALLERY:-$ROOT/../shared/gallery}
CXX=${VELUM_WINDOWS_CXX:-x86_64-w64-mingw32-g++-posix}
CASE_TIMEOUT=${VELUM_E2E_TIMEOUT:-180}

die() {
  echo "run-e2e: $*" >&2
  exit 1
}
[ -f "$VELUM_EXE" ] || die "no $VELUM_EXE: build it first (./dev cross windows)"
for tool in wine "$CXX" git python3 timeout; do
  command -v "$tool" >/dev/null || die "$tool is needed and not found"
done

WORK=$BUILD/e2e-work
rm -rf "$WORK"
mkdir -p "$WORK"
PIDS=()
PREFIXES=()
cleanup() {
  local pid prefix
  for pid in "${PIDS[@]}"; do kill "$pid" 2>/dev/null; done
  for prefix in "${PREFIXES[@]}"; do WINEPREFIX=$prefix wineserver -k 2>/dev/null; done
}
trap cleanup EXIT
trap 'exit 130' INT TERM

export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" no_proxy=127.0.0.1 NO_PROXY=127.0.0.1
unset http_proxy https_proxy HTTP_PROXY HTTPS_PROXY all_proxy ALL_PROXY DISPLAY WAYLAND_DISPLAY

# A Linux path as wine's Z: drive shows it.
winpath() {
  printf 'Z:%s' "${1//\//\\}"
}

# --- stand-in programs -------------------------------------------------------
STANDINS=$WORK/standins
mkdir -p "$STANDINS"
for program in git firefox bash; do
  "$CXX" -std=c++20 -O1 -municode -static -o "$STANDINS/$program.exe" \
    "$ROOT/tests/windows/standins/$program.cpp" 2>"$WORK/standin-$program.log" ||
    die "couldn't build the stand-in $program.exe (see $WORK/standin-$program.log)"
done

# --- the HTTP server ---------------------------------------------------------
# Static files laid out as GitHub answers a client without git: OWNER/REPO/
# info/refs (python's server ignores the ?service= query) and OWNER/REPO/
# archive/COMMIT.zip, the archive's single top folder named REPO-COMMIT.
SITE=$WORK/site
mkdir -p "$SITE"

free_port() {
  local port
  for _ in $(seq 50); do
    port=$((20000 + RANDOM % 30000))
    (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null || {
      echo "$port"
      return 0
    }
  done
  return 1
}

# serve_repository OWNER/REPO GIT_DIR: publishes every branch of the
# repository at http://127.0.0.1:PORT/OWNER/REPO.
serve_repository() {
  local path=$1 repo=$2 site="$SITE/$1" name=${1#*/} commit
  mkdir -p "$site/info" "$site/archive" || return 1
  { printf '001e# service=git-upload-pack\n0000' && git upload-pack --advertise-refs "$repo"; } \
    >"$site/info/refs" || return 1
  for commit in $(git -C "$repo" for-each-ref --format='%(objectname)' refs/heads); do
    git -C "$repo" archive --format=zip --prefix="$name-$commit/" \
      -o "$site/archive/$commit.zip" "$commit" || return 1
  done
}

HTTP_PORT=$(free_port) || die "no free port for the HTTP server"
python3 -m http.server --bind 127.0.0.1 --directory "$SITE" "$HTTP_PORT" \
  >"$WORK/http-server.log" 2>&1 &
PIDS+=($!)
for _ in $(seq 50); do
  (exec 3<>"/dev/tcp/127.0.0.1/$HTTP_PORT") 2>/dev/null && break
  sleep 0.1
done
# Both builds ask for https://github.com/OWNER/REPO and reach the server.
export GIT_CONFIG_COUNT=1 GIT_CONFIG_KEY_0="url.http://127.0.0.1:$HTTP_PORT/.insteadOf" \
  GIT_CONFIG_VALUE_0=https://github.com/

# --- a small theme of our own -----------------------------------------------
# wintiny: its userChrome.css chosen through the manifest's `os` map (the
# `windows` key must select on Windows), an asset with a non-ASCII name and a
# preference; winhook: the same with a hook, which needs Git for Windows' bash.
make_theme() {
  local dir=$1 hook=$2
  mkdir -p "$dir/chrome/icons"
  printf '/* wintiny for Windows */\n#nav-bar { background: #123456 !important; }\n' \
    >"$dir/chrome/userChrome-win.css"
  printf '/* wintiny elsewhere */\n' >"$dir/chrome/userChrome-other.css"
  printf '/* wintiny content */\n' >"$dir/chrome/userContent.css"
  printf '<svg xmlns="http://www.w3.org/2000/svg"/>\n' >"$dir/chrome/icons/flèche.svg"
  {
    printf 'name: %s\n' "$(basename "$dir")"
    printf 'description: A small theme for the tests under wine.\n'
    printf 'firefox: 100+\n'
    printf 'copy from: chrome\n'
    printf 'userChrome: chrome/userChrome-{{os}}.css\n'
    printf 'userContent: chrome/userContent.css\n'
    printf 'assets:\n  - chrome/icons/**\n'
    printf 'os:\n  windows: win\n  linux: other\n  macos: other\n'
    printf 'config:\n  toolkit.legacyUserProfileCustomizations.stylesheets: true\n'
    [ -n "$hook" ] && printf 'run:\n  before: %s\n' "$hook"
  } >"$dir/velum.yaml"
  git -C "$dir" init -q -b main &&
    git -C "$dir" -c user.name=t -c user.email=t@t add -A &&
    git -C "$dir" -c user.name=t -c user.email=t@t commit -qm theme
}
make_theme "$WORK/src/wintiny" "" || die "couldn't make the test theme"
make_theme "$WORK/src/winhook" "echo hook" || die "couldn't make the test theme"
serve_repository velum-tests/wintiny "$WORK/src/wintiny/.git" || die "couldn't serve wintiny"
serve_repository velum-tests/winhook "$WORK/src/winhook/.git" || die "couldn't serve winhook"

# --- themes for the cases of names -------------------------------------------
# make_repo DIR NAME FILE...: a repository whose manifest is named NAME and
# installs chrome/** (copy from chrome), with each FILE (a path under chrome/,
# any name Linux allows) holding its own name.
make_repo() {
  local dir=$1 name=$2 f
  shift 2
  mkdir -p "$dir/chrome"
  printf '/* %s */\n' "$name" >"$dir/chrome/userChrome.css"
  for f in "$@"; do
    mkdir -p "$(dirname "$dir/chrome/$f")"
    printf '%s\n' "$f" >"$dir/chrome/$f"
  done
  printf 'name: %s\ncopy from: chrome\nuserChrome: chrome/userChrome.css\nassets:\n  - chrome/**\n' \
    "$name" >"$dir/velum.yaml"
  git -C "$dir" init -q -b main &&
    git -C "$dir" -c user.name=t -c user.email=t@t add -A &&
    git -C "$dir" -c user.name=t -c user.email=t@t commit -qm theme
}
# serve_theme REPO NAME FILE...: make_repo, published as velum-tests/REPO.
serve_theme() {
  local repo=$1
  shift
  make_repo "$WORK/src/$repo" "$@" && serve_repository "velum-tests/$repo" "$WORK/src/$repo/.git"
}
# A theme with an option (mini.label, tested alone and against a value) in
# a local folder.
make_mini() {
  local dir=$1 mark=$2
  mkdir -p "$dir"
  printf '/* %s */\n@media -moz-pref("mini.label") { #nav-bar { color: red } }\n' "$mark" \
    >"$dir/userChrome.css"
  printf '@media -moz-pref("mini.label", "big") { #nav-bar { font-size: 2em } }\n' \
    >>"$dir/userChrome.css"
  printf 'name: mini\nuserChrome: userChrome.css\n' >"$dir/velum.yaml"
}

# velum_without_devices ARGS...: velum with the machine's serial and parallel
# ports hidden: wine opens /dev/ttyS* for the device names COM1 and AUX, and
# a test must never open a real device. It runs in a mount namespace of its
# own where each of them is /dev/null, with the prefix's wineserver started
# (and ended) in there. Returns SKIP_STATUS, with the reason, when there are
# such devices and no namespace can be made.
HIDE_DEVICES=$WORK/hide-devices.sh
cat >"$HIDE_DEVICES" <<'EOF_HIDE'
#!/usr/bin/env bash
for d in /dev/ttyS* /dev/ttyUSB* /dev/ttyACM* /dev/lp* /dev/parport*; do
  [ -e "$d" ] || continue
  mount --bind /dev/null "$d" || exit 99
done
"$@"
status=$?
wineserver -k 2>/dev/null
exit $status
EOF_HIDE
chmod +x "$HIDE_DEVICES"
velum_without_devices() {
  local unshare=(unshare -m) d devices=()
  [ "$(id -u)" -eq 0 ] || unshare=(unshare -rm)
  for d in /dev/ttyS* /dev/ttyUSB* /dev/ttyACM* /dev/lp* /dev/parport*; do
    [ -e "$d" ] && devices+=("$d")
  done
  if ! "${unshare[@]}" true 2>/dev/null; then
    [ ${#devices[@]} -eq 0 ] || {
      skip_rest "no mount namespace to hide ${devices[*]} in (${unshare[*]} failed)"
      return $SKIP_STATUS
    }
    unshare=()
  fi
  USER=$CURRENT_USER WINEPREFIX=$CURRENT_PREFIX wineserver -k 2>/dev/null
  USER=$CURRENT_USER WINEPREFIX=$CURRENT_PREFIX VELUM_GIT=none WINEPATH= \
    "${unshare[@]}" "$HIDE_DEVICES" timeout "$CASE_TIMEOUT" wine "$VELUM_EXE" "$@" \
    </dev/null >>"$LOG" 2>&1
}

# --- wine prefixes and fake profiles ------------------------------------------
# new_prefix DIR USER: a wine prefix whose Windows user is USER (wine names the
# user folder after $USER when it makes the prefix); prints the Linux path of
# its %APPDATA%'s parent (C:\users\USER\AppData).
new_prefix() {
  local prefix=$1 user=$2
  PREFIXES+=("$prefix")
  if [ ! -d "$prefix/drive_c/users/$user" ]; then
    rm -rf "$prefix"
    USER=$user WINEPREFIX=$prefix timeout 300 wineboot -i >"$WORK/wineboot.log" 2>&1
    [ -d "$prefix/drive_c/users/$user" ] || return 1
  fi
  printf '%s' "$prefix/drive_c/users/$user/AppData"
}

# Firefox's folder under APPDATA with two profiles, both run by Firefox 128,
# the first the default one; any velum folders and theme files of an earlier
# run are gone.
lay_out_profiles() {
  local appdata=$1 firefox="$1/Roaming/Mozilla/Firefox" p
  shift
  rm -rf "$firefox" "$appdata/Roaming/velum" "$appdata/Local/velum" "$appdata/Local/Mozilla"
  mkdir -p "$firefox/Profiles"
  printf '[General]\r\nStartWithLastProfile=1\r\nVersion=2\r\n\r\n' >"$firefox/profiles.ini"
  local i=0
  for p in "$@"; do
    mkdir -p "$firefox/Profiles/$p"
    printf 'user_pref("browser.startup.homepage_override.mstone", "128.0");\n' \
      >"$firefox/Profiles/$p/prefs.js"
    printf '{"created":1700000000000,"firstUse":null}\n' >"$firefox/Profiles/$p/times.json"
    printf '[Profile%d]\r\nName=%s\r\nIsRelative=1\r\nPath=Profiles/%s\r\n%s\r\n' "$i" "${p#*.}" \
      "$p" "$([ $i -eq 0 ] && echo Default=1)" >>"$firefox/profiles.ini"
    i=$((i + 1))
  done
}

PREFIX=$BUILD/e2e-wine
APPDATA_DIR=$(new_prefix "$PREFIX" tester) || die "couldn't make the wine prefix $PREFIX"
PROFILES=$APPDATA_DIR/Roaming/Mozilla/Firefox/Profiles
P1=abcd1234.default-release
P2=efgh5678.work

# velum ARGS...: velum.exe in the current prefix, no program within reach
# (an empty WINEPATH and PATH, VELUM_GIT=none) unless the case sets WINEPATH;
# standard input empty, so every prompt takes its default. Output in $LOG.
CURRENT_PREFIX=$PREFIX
CURRENT_USER=tester
velum() {
  USER=$CURRENT_USER WINEPREFIX=$CURRENT_PREFIX VELUM_GIT=${VELUM_GIT_SETTING:-none} \
    WINEPATH=${CASE_WINEPATH:-} VELUM_STANDIN_LOG="$(winpath "$WORK/standin-calls.log")" \
    timeout "$CASE_TIMEOUT" wine "$VELUM_EXE" "$@" </dev/null >>"$LOG" 2>&1
}

# The files of a folder with their checksums, for comparing trees.
tree_sums() {
  (cd "$1" && find . -type f -print0 | LC_ALL=C sort -z | xargs -0 -r sha256sum)
}
same_tree() {
  diff <(tree_sums "$1") <(tree_sums "$2") >>"$LOG" 2>&1 &&
    diff <(cd "$1" && find . | LC_ALL=C sort) <(cd "$2" && find . | LC_ALL=C sort) >>"$LOG" 2>&1
}
# The profiles folder after restore against its copy from before velum: the
# same but for the theme's files, which restore keeps as chrome.bak and
# user.js.bak where the profile had no backups of its own.
restored_tree() {
  local before=$1 after=$2 copy
  copy=$(mktemp -d "$WORK/restored.XXXXXX")
  cp -a "$after/." "$copy/"
  # Backups, and the copies of hand edits that velum kept before replacing
  # them: both stay, by design.
  find "$copy" -mindepth 2 -maxdepth 2 \( -name chrome.bak -o -name user.js.bak -o -name velum-edits \) \
    -exec rm -rf {} + 2>/dev/null
  echo "--- kept as backups by restore:" >>"$LOG"
  find "$after" -mindepth 2 -maxdepth 2 \( -name chrome.bak -o -name user.js.bak -o -name velum-edits \) >>"$LOG"
  same_tree "$before" "$copy"
}
has() {
  grep -qF -- "$1" "$LOG"
}

FAILED=0 PASSED=0 SKIPPED=0
# A case that could check only part of what it is for returns SKIP_STATUS
# after writing the reason to SKIP_REASON; it is reported as skipped, never ok.
SKIP_STATUS=77
SKIP_REASON=$WORK/skip-reason
# run_case NAME FUNCTION: one line per case.
run_case() {
  local name=$1 fn=$2 status=0
  LOG=$WORK/case-$name.log
  : >"$LOG"
  rm -f "$SKIP_REASON"
  "$fn" >>"$LOG" 2>&1 || status=$?
  if [ $status -eq 0 ]; then
    printf 'ok    %s\n' "$name"
    PASSED=$((PASSED + 1))
  elif [ $status -eq $SKIP_STATUS ]; then
    printf 'skip  %s: %s\n' "$name" "$(cat "$SKIP_REASON" 2>/dev/null || echo "no reason given")"
    SKIPPED=$((SKIPPED + 1))
  else
    printf 'FAIL  %s (see %s)\n' "$name" "$LOG"
    FAILED=$((FAILED + 1))
  fi
}

# skip_rest REASON: ends a case as skipped (return $SKIP_STATUS after it).
skip_rest() {
  echo "$*" >"$SKIP_REASON"
  echo "skipped: $*"
}

# --- the cases ---------------------------------------------------------------
case_version() {
  velum version && has "0." && ! has "rror"
}

# A catalog entry of the user's own, in %APPDATA%\velum\themes, is listed.
case_list() {
  mkdir -p "$APPDATA_DIR/Roaming/velum/themes"
  sed 's|^name: .*|&\ndownload: https://github.com/velum-tests/wintiny|' \
    "$WORK/src/wintiny/velum.yaml" >"$APPDATA_DIR/Roaming/velum/themes/wintiny.yaml"
  sed 's|^name: .*|&\ndownload: https://github.com/velum-tests/winhook|' \
    "$WORK/src/winhook/velum.yaml" >"$APPDATA_DIR/Roaming/velum/themes/winhook.yaml"
  velum list && has wintiny && has winhook && has simplefox
}

# get brings the theme into %LOCALAPPDATA%\velum\cache and touches no profile.
case_get() {
  cp -a "$PROFILES" "$WORK/profiles-before"
  velum get wintiny || return 1
  local found
  found=$(find "$APPDATA_DIR/Local/velum/cache" -path '*/chrome/userChrome-win.css' | head -n 1)
  [ -n "$found" ] && cmp "$found" "$WORK/src/wintiny/chrome/userChrome-win.css" &&
    same_tree "$WORK/profiles-before" "$PROFILES"
}

installed_in() {
  local profile=$1
  cmp "$profile/chrome/userChrome.css" "$WORK/src/wintiny/chrome/userChrome-win.css" &&
    cmp "$profile/chrome/icons/flèche.svg" "$WORK/src/wintiny/chrome/icons/flèche.svg" &&
    grep -q 'toolkit.legacyUserProfileCustomizations.stylesheets", true' "$profile/user.js"
}

# use by name into every profile Firefox's profiles.ini lists.
case_use() {
  velum use wintiny -a --skip-manifest-source || return 1
  installed_in "$PROFILES/$P1" && installed_in "$PROFILES/$P2" &&
    [ -f "$APPDATA_DIR/Roaming/velum/currently.yaml" ]
}

# reapply writes the recorded theme again over a changed file.
# A file changed by hand is replaced only when told to, and kept first.
case_reapply() {
  printf 'changed\n' >"$PROFILES/$P1/chrome/userChrome.css"
  velum reapply && return 1
  has "its changes made by hand stay" || return 1
  grep -qx changed "$PROFILES/$P1/chrome/userChrome.css" || return 1
  velum reapply --replace-edits || return 1
  grep -rqx changed "$PROFILES/$P1/velum-edits" || return 1
  installed_in "$PROFILES/$P1" && installed_in "$PROFILES/$P2"
}

# restore puts both profiles back as they were before use.
case_restore() {
  [ -f "$PROFILES/$P1/chrome/userChrome.css" ] || return 1
  velum restore -a || return 1
  restored_tree "$WORK/profiles-before" "$PROFILES"
}

# A theme whose hook needs bash, with no Git for Windows installed: refused
# before anything is touched, with the reason.
case_failed_install() {
  cp -a "$PROFILES" "$WORK/profiles-before-failure"
  velum use winhook -a --skip-manifest-source
  has "bash is needed to run the hook" && has "Git for Windows" &&
    same_tree "$WORK/profiles-before-failure" "$PROFILES"
}

# Git for Windows found through the git.exe on PATH (its bash.exe beside it):
# the hook check passes, the hook is not run (no terminal to ask on), and the
# theme is installed; git.exe is a stand-in that reaches no repository,
# so velum, told to use git, reports the address as no repository.
case_git_for_windows() {
  local git="$PREFIX/drive_c/Tools/Git"
  mkdir -p "$git/cmd" "$git/bin"
  cp "$STANDINS/git.exe" "$git/cmd/git.exe"
  cp "$STANDINS/bash.exe" "$git/bin/bash.exe"
  : >"$WORK/standin-calls.log"
  CASE_WINEPATH='C:\Tools\Git\cmd' velum use winhook -a --skip-manifest-source || return 1
  local ok=0
  installed_in "$PROFILES/$P1" || ok=1
  has "script was not run: there is no terminal to ask" || ok=1
  CASE_WINEPATH='C:\Tools\Git\cmd' VELUM_GIT_SETTING=auto velum get velum-tests/absent
  grep -q '^git \[ls-remote\] \[https://github.com/velum-tests/absent\]' \
    "$WORK/standin-calls.log" || ok=1
  cat "$WORK/standin-calls.log" >>"$LOG"
  rm -rf "$PREFIX/drive_c/Tools"
  velum restore -a
  return $ok
}

# try: Firefox found through App Paths in the registry, started on a
# throw-away profile that holds the theme, which is gone afterwards.
case_try() {
  mkdir -p "$PREFIX/drive_c/Firefox Stand-in"
  cp "$STANDINS/firefox.exe" "$PREFIX/drive_c/Firefox Stand-in/firefox.exe"
  USER=$CURRENT_USER WINEPREFIX=$PREFIX wine reg add \
    'HKCU\Software\Microsoft\Windows\CurrentVersion\App Paths\firefox.exe' /ve /t REG_SZ \
    /d 'C:\Firefox Stand-in\firefox.exe' /f >>"$LOG" 2>&1 || return 1
  : >"$WORK/standin-calls.log"
  velum try wintiny
  local ok=0 profile
  cat "$WORK/standin-calls.log" >>"$LOG"
  grep -q '^firefox .*\[--profile\]' "$WORK/standin-calls.log" || ok=1
  USER=$CURRENT_USER WINEPREFIX=$PREFIX wine reg delete \
    'HKCU\Software\Microsoft\Windows\CurrentVersion\App Paths\firefox.exe' /f >>"$LOG" 2>&1
  rm -rf "$PREFIX/drive_c/Firefox Stand-in"
  return $ok
}

# try --browser librewolf: LibreWolf found through its own App Paths entry
# (librewolf.exe, a copy of the stand-in) and started on the throw-away
# profile; Firefox is registered nowhere. A browser that is not installed
# is named in the error and nothing is started.
case_try_fork() {
  local key='HKCU\Software\Microsoft\Windows\CurrentVersion\App Paths\librewolf.exe' ok=0
  mkdir -p "$PREFIX/drive_c/LibreWolf Stand-in"
  cp "$STANDINS/firefox.exe" "$PREFIX/drive_c/LibreWolf Stand-in/librewolf.exe"
  USER=$CURRENT_USER WINEPREFIX=$PREFIX wine reg add "$key" /ve /t REG_SZ \
    /d 'C:\LibreWolf Stand-in\librewolf.exe' /f >>"$LOG" 2>&1 || return 1
  : >"$WORK/standin-calls.log"
  velum try velum-tests/wintiny --browser librewolf || ok=1
  cat "$WORK/standin-calls.log" >>"$LOG"
  grep -q '\[--profile\]' "$WORK/standin-calls.log" || ok=1
  has "Starting LibreWolf with the theme" || ok=1
  : >"$WORK/standin-calls.log"
  velum try velum-tests/wintiny --browser zen && ok=1
  has "couldn't find Zen: is it installed?" || ok=1
  [ ! -s "$WORK/standin-calls.log" ] || ok=1
  USER=$CURRENT_USER WINEPREFIX=$PREFIX wine reg delete "$key" /f >>"$LOG" 2>&1
  rm -rf "$PREFIX/drive_c/LibreWolf Stand-in"
  return $ok
}

# A Windows user named Zoë: every folder velum uses lies below C:\users\Zoë.
case_non_ascii_user() {
  local prefix=$BUILD/e2e-wine-zoe appdata
  appdata=$(new_prefix "$prefix" "Zoë") || return 1
  lay_out_profiles "$appdata" "zo3abcde.Zoë" "ijkl9012.default"
  local profiles="$appdata/Roaming/Mozilla/Firefox/Profiles"
  cp -a "$profiles" "$WORK/zoe-before"
  mkdir -p "$appdata/Roaming/velum/themes"
  cp "$APPDATA_DIR/Roaming/velum/themes/wintiny.yaml" "$appdata/Roaming/velum/themes/"
  CURRENT_PREFIX=$prefix CURRENT_USER=Zoë velum use wintiny -a --skip-manifest-source || return 1
  installed_in "$profiles/zo3abcde.Zoë" && installed_in "$profiles/ijkl9012.default" || return 1
  CURRENT_PREFIX=$prefix CURRENT_USER=Zoë velum restore -a || return 1
  restored_tree "$WORK/zoe-before" "$profiles"
}

# Arguments outside ASCII reach velum as typed: local folders named
# C:\thèmes\mini and C:\темы\mini, a profile named zo3abcde.Zoë, an option
# value café; also the long-path and device forms of a folder.
case_non_ascii_arguments() {
  lay_out_profiles "$APPDATA_DIR" "$P1" "zo3abcde.Zoë"
  local zoe="$PROFILES/zo3abcde.Zoë"
  make_mini "$PREFIX/drive_c/thèmes/mini" "thèmes" && make_mini "$PREFIX/drive_c/темы/mini" "темы" ||
    return 1
  local ok=0
  velum use 'C:\thèmes\mini' --profiles=zo3abcde.Zoë --skip-manifest-source || ok=1
  cmp "$zoe/chrome/userChrome.css" "$PREFIX/drive_c/thèmes/mini/userChrome.css" || ok=1
  velum set mini.label=café --profiles=zo3abcde.Zoë || ok=1
  grep -F '"mini.label", "café"' "$zoe/user.js" || ok=1
  grep -F '"mini.label", "café"' "$zoe/prefs.js" || ok=1
  velum use 'C:\темы\mini' --profiles=zo3abcde.Zoë --skip-manifest-source || ok=1
  cmp "$zoe/chrome/userChrome.css" "$PREFIX/drive_c/темы/mini/userChrome.css" || ok=1
  grep -F 'темы' "$APPDATA_DIR/Roaming/velum/currently.yaml" || ok=1
  local form
  for form in '\\?\C:\thèmes\mini' '\\.\C:\thèmes\mini'; do
    printf 'changed\n' >"$zoe/chrome/userChrome.css"
    velum use "$form" --profiles=zo3abcde.Zoë --skip-manifest-source --replace-edits || ok=1
    cmp "$zoe/chrome/userChrome.css" "$PREFIX/drive_c/thèmes/mini/userChrome.css" || ok=1
  done
  has '????' && ok=1
  has 'rror' && ok=1
  velum restore -a
  rm -rf "$PREFIX/drive_c/thèmes" "$PREFIX/drive_c/темы"
  return $ok
}

# A profile named in another letter case is that profile: recorded under the
# folder's own name, shown by status, reapplied, and gone from the record
# after restore.
case_profile_letter_case() {
  lay_out_profiles "$APPDATA_DIR" "$P1" "$P2"
  local record="$APPDATA_DIR/Roaming/velum/currently.yaml" ok=0
  velum use velum-tests/wintiny --profiles=EFGH5678.WORK --skip-manifest-source || return 1
  installed_in "$PROFILES/$P2" || ok=1
  grep -F "$P2" "$record" || ok=1
  grep -F 'EFGH5678' "$record" && ok=1
  velum status -a
  has 'not in the profiles folder' && ok=1
  printf 'changed\n' >"$PROFILES/$P2/chrome/userChrome.css"
  velum reapply --replace-edits || ok=1
  installed_in "$PROFILES/$P2" || ok=1
  velum restore -a || ok=1
  grep -F "$P2" "$record" && ok=1
  [ -f "$PROFILES/$P2/chrome/userChrome.css" ] && ok=1
  cat "$record" >>"$LOG"
  return $ok
}

# Names that Windows takes for one file: refused with both names before
# anything is written, from an archive and from a local folder. The pairs
# live in themes of their own.
FOLD_THEMES="winfold-case:A.svg:a.svg winfold-dot:b.svg:b.svg. winfold-space:c.svg:c.svg_ winfold-css:userChrome.css.:x.svg winfold-dir:Icons/x.svg:icons/y.svg"
prepare_fold_themes() {
  local entry name first second
  for entry in $FOLD_THEMES; do
    IFS=: read -r name first second <<<"$entry"
    serve_theme "$name" "$name" "$first" "${second//_/ }" || return 1
  done
}

case_folded_names() {
  lay_out_profiles "$APPDATA_DIR" "$P1"
  cp -a "$PROFILES" "$WORK/fold-before"
  local entry name first second ok=0
  for entry in $FOLD_THEMES; do
    IFS=: read -r name first second <<<"$entry"
    second=${second//_/ }
    # The stylesheet's own name; the archive lists the folders first.
    [ "$name" = winfold-css ] && second=userChrome.css
    [ "$name" = winfold-dir ] && first=Icons/ second=icons/
    : >"$WORK/fold.log"
    LOG=$WORK/fold.log velum use "velum-tests/$name" -a --skip-manifest-source
    local status=$?
    cat "$WORK/fold.log" >>"$LOG"
    if [ $status -eq 0 ] || ! grep -qF "$first" "$WORK/fold.log" ||
      ! grep -qF "$second" "$WORK/fold.log" || ! grep -qF "letter case" "$WORK/fold.log"; then
      echo "--- $name: not refused with both names (status $status)"
      ok=1
    fi
  done
  same_tree "$WORK/fold-before" "$PROFILES" || ok=1
  # A local folder holding both (wine shows Linux's names as they are).
  make_repo "$PREFIX/drive_c/fold/local" localfold A.svg a.svg || return 1
  : >"$WORK/fold.log"
  LOG=$WORK/fold.log velum use 'C:\fold\local' -a --skip-manifest-source
  local status=$?
  cat "$WORK/fold.log" >>"$LOG"
  if [ $status -eq 0 ] || ! grep -qF "A.svg" "$WORK/fold.log" || ! grep -qF "a.svg" "$WORK/fold.log"; then
    echo "--- local folder: not refused with both names (status $status)"
    ok=1
  fi
  same_tree "$WORK/fold-before" "$PROFILES" || ok=1
  rm -rf "$PREFIX/drive_c/fold"
  return $ok
}

# Device names and characters Windows refuses: a clear error naming the
# entry and why; nothing written, no device opened.
DEVICE_THEMES="windev-aux:aux.svg:device windev-com:icons/COM1.png:device windev-nul:nul:device windev-query:q?.svg:character"
prepare_device_themes() {
  local entry name file why
  for entry in $DEVICE_THEMES; do
    IFS=: read -r name file why <<<"$entry"
    serve_theme "$name" "$name" "$file" || return 1
  done
}

case_refused_names() {
  lay_out_profiles "$APPDATA_DIR" "$P1"
  cp -a "$PROFILES" "$WORK/device-before"
  local entry name file why ok=0 status
  for entry in $DEVICE_THEMES; do
    IFS=: read -r name file why <<<"$entry"
    : >"$WORK/device.log"
    LOG=$WORK/device.log velum_without_devices use "velum-tests/$name" -a --skip-manifest-source
    status=$?
    [ $status -eq $SKIP_STATUS ] && return $SKIP_STATUS
    cat "$WORK/device.log" >>"$LOG"
    if [ $status -eq 0 ] || ! grep -qF "$file" "$WORK/device.log" || ! grep -qF "$why" "$WORK/device.log"; then
      echo "--- $name: not refused naming $file and why (status $status)"
      ok=1
    fi
  done
  same_tree "$WORK/device-before" "$PROFILES" || ok=1
  return $ok
}

# A theme named "mytheme." has a cache folder of its own, not the one of
# "mytheme" (Windows drops the trailing dot).
case_cache_names() {
  velum get velum-tests/cache-plain || return 1
  velum get velum-tests/cache-dot || return 1
  ! has 'rror' &&
    [ -f "$APPDATA_DIR/Local/velum/cache/mytheme/_/velum.yaml" ] &&
    grep -q '^name: mytheme$' "$APPDATA_DIR/Local/velum/cache/mytheme/_/velum.yaml" &&
    [ -n "$(find "$APPDATA_DIR/Local/velum/cache" -mindepth 1 -maxdepth 1 -name 'mytheme?*')" ]
}

# The gallery's SimpleFox: byte for byte what the Linux build installs.
GALLERY_READY=0
prepare_gallery() {
  git clone -q --bare "$GALLERY/migueravila+SimpleFox.bundle" "$WORK/gallery/SimpleFox.git" &&
    serve_repository migueravila/SimpleFox "$WORK/gallery/SimpleFox.git"
}

case_simplefox() {
  lay_out_profiles "$APPDATA_DIR" "$P1"
  cp -a "$PROFILES" "$WORK/simplefox-before"
  velum use simplefox -a --skip-manifest-source || return 1
  [ -f "$PROFILES/$P1/chrome/userChrome.css" ] || return 1
  if [ ! -x "$LINUX_VELUM" ]; then
    skip_rest "installed, but not compared with the Linux build: no $LINUX_VELUM"
    return $SKIP_STATUS
  fi
  # The same on Linux, in a temporary HOME with the same profile.
  local home=$WORK/linux-home
  mkdir -p "$home/.mozilla/firefox"
  cp -a "$WORK/simplefox-before" "$home/.mozilla/firefox/Profiles"
  cp "$APPDATA_DIR/Roaming/Mozilla/Firefox/profiles.ini" "$home/.mozilla/firefox/profiles.ini"
  HOME=$home XDG_CONFIG_HOME= XDG_CACHE_HOME= VELUM_GIT=none PATH=/nonexistent \
    "$(command -v timeout)" "$CASE_TIMEOUT" "$LINUX_VELUM" use simplefox -a \
    --skip-manifest-source </dev/null >>"$LOG" 2>&1 || return 1
  echo "--- Windows and Linux profiles compared" >>"$LOG"
  same_tree "$PROFILES/$P1" "$home/.mozilla/firefox/Profiles/$P1"
}

case_simplefox_restore() {
  [ -f "$PROFILES/$P1/chrome/userChrome.css" ] || return 1
  velum restore -a || return 1
  restored_tree "$WORK/simplefox-before" "$PROFILES" || return 1
  if [ ! -x "$LINUX_VELUM" ]; then
    skip_rest "restored, but not compared with the Linux build: no $LINUX_VELUM"
    return $SKIP_STATUS
  fi
  local home=$WORK/linux-home
  HOME=$home XDG_CONFIG_HOME= XDG_CACHE_HOME= VELUM_GIT=none PATH=/nonexistent \
    "$(command -v timeout)" "$CASE_TIMEOUT" "$LINUX_VELUM" restore -a </dev/null >>"$LOG" 2>&1 ||
    return 1
  echo "--- Windows and Linux profiles compared after restore" >>"$LOG"
  same_tree "$PROFILES/$P1" "$home/.mozilla/firefox/Profiles/$P1"
}

# --- Firefox's forks ------------------------------------------------------------
# fork_profile FOLDER GECKO LASTVERSION PLATFORMDIR: a profile as the browser
# leaves it: prefs.js with the Firefox (Gecko) milestone, compatibility.ini
# with the browser's own version and install folder.
fork_profile() {
  local dir=$1
  mkdir -p "$dir"
  printf 'user_pref("browser.startup.homepage_override.mstone", "%s");\r\n' "$2" >"$dir/prefs.js"
  printf '[Compatibility]\r\nLastVersion=%s\r\nLastOSABI=WINNT_x86_64-msvc\r\nLastPlatformDir=%s\r\nLastAppDir=%s\\browser\r\n' \
    "$3" "$4" "$4" >"$dir/compatibility.ini"
}
# fork_ini ROOT NAME FOLDER INSTALL: profiles.ini and installs.ini of a
# browser with one profile, Profiles\FOLDER, the default of its installation.
fork_ini() {
  local root=$1
  mkdir -p "$root/Profiles"
  printf '[Install%s]\r\nDefault=Profiles/%s\r\nLocked=1\r\n\r\n[Profile0]\r\nName=%s\r\nIsRelative=1\r\nPath=Profiles/%s\r\nDefault=1\r\n\r\n[General]\r\nStartWithLastProfile=1\r\nVersion=2\r\n' \
    "$4" "$3" "$2" "$3" >"$root/profiles.ini"
  printf '[%s]\r\nDefault=Profiles/%s\r\nLocked=1\r\n' "$4" "$3" >"$root/installs.ini"
}
FF_RELEASE=ffffffff.default-release FF_NIGHTLY=nnnnnnnn.default-nightly
LIBRE=llllllll.default-default FLOORP=pppppppp.default-release ZEN='zzzzzzzz.Default (release)'
# Firefox and Firefox Nightly in Mozilla\Firefox (each installation with its
# own default in installs.ini), LibreWolf in librewolf, Floorp in Floorp and
# Zen in zen, all under %APPDATA%, as each lays out its folders on Windows.
lay_out_forks() {
  local roaming="$APPDATA_DIR/Roaming" firefox="$APPDATA_DIR/Roaming/Mozilla/Firefox"
  rm -rf "$firefox" "$roaming/librewolf" "$roaming/Floorp" "$roaming/zen" "$roaming/velum" \
    "$APPDATA_DIR/Local/velum"
  mkdir -p "$firefox/Profiles"
  printf '[Install308046B0AF4A39CB]\r\nDefault=Profiles/%s\r\nLocked=1\r\n\r\n[Install6F193CCC56814779]\r\nDefault=Profiles/%s\r\nLocked=1\r\n\r\n[Profile1]\r\nName=default-nightly\r\nIsRelative=1\r\nPath=Profiles/%s\r\n\r\n[Profile0]\r\nName=default-release\r\nIsRelative=1\r\nPath=Profiles/%s\r\n\r\n[General]\r\nStartWithLastProfile=1\r\nVersion=2\r\n' \
    "$FF_RELEASE" "$FF_NIGHTLY" "$FF_NIGHTLY" "$FF_RELEASE" >"$firefox/profiles.ini"
  printf '[308046B0AF4A39CB]\r\nDefault=Profiles/%s\r\nLocked=1\r\n\r\n[6F193CCC56814779]\r\nDefault=Profiles/%s\r\nLocked=1\r\n' \
    "$FF_RELEASE" "$FF_NIGHTLY" >"$firefox/installs.ini"
  fork_profile "$firefox/Profiles/$FF_RELEASE" 135.0 '135.0_20250101000000/20250101000000' \
    'C:\Program Files\Mozilla Firefox'
  fork_profile "$firefox/Profiles/$FF_NIGHTLY" 137.0 '137.0a1_20250201000000/20250201000000' \
    'C:\Program Files\Firefox Nightly'
  fork_ini "$roaming/librewolf" default-default "$LIBRE" 6C0E3B1A1D2C8F1E
  fork_profile "$roaming/librewolf/Profiles/$LIBRE" 134.0 '134.0-1_20250110000000/20250110000000' \
    'C:\Program Files\LibreWolf'
  fork_ini "$roaming/Floorp" default-release "$FLOORP" 1A2B3C4D5E6F7081
  fork_profile "$roaming/Floorp/Profiles/$FLOORP" 128.0 '11.20.0_20241001000000/20241001000000' \
    'C:\Program Files\Ablaze Floorp'
  # Zen numbers its own releases (1.7.2b); prefs.js names the Firefox under it.
  fork_ini "$roaming/zen" 'Default (release)' "$ZEN" F0E1D2C3B4A59687
  fork_profile "$roaming/zen/Profiles/$ZEN" 115.0 '1.7.2b_20250101000000/20250101000000' \
    'C:\Program Files\Zen Browser'
}
fork_paths() {
  local roaming="$APPDATA_DIR/Roaming"
  printf '%s\n' "$roaming/Mozilla/Firefox/Profiles/$FF_RELEASE" \
    "$roaming/Mozilla/Firefox/Profiles/$FF_NIGHTLY" "$roaming/librewolf/Profiles/$LIBRE" \
    "$roaming/Floorp/Profiles/$FLOORP" "$roaming/zen/Profiles/$ZEN"
}
themed() {
  grep -qF '/* winforks */' "$1/chrome/userChrome.css" 2>/dev/null
}
# in_order TEXT...: the texts appear in the log in this order.
in_order() {
  local at=0 line
  for text in "$@"; do
    line=$(grep -nF -- "$text" "$LOG" | head -n 1 | cut -d: -f1)
    [ -n "$line" ] && [ "$line" -ge "$at" ] || {
      echo "not in order: $text"
      return 1
    }
    at=$line
  done
}
prepare_forks_theme() {
  make_repo "$WORK/src/winforks" winforks &&
    printf 'firefox: 110-120\n' >>"$WORK/src/winforks/velum.yaml" &&
    git -C "$WORK/src/winforks" -c user.name=t -c user.email=t@t commit -qam 'Firefox 110 to 120' &&
    serve_repository velum-tests/winforks "$WORK/src/winforks/.git"
}

# --browser limits use and status to LibreWolf; the others stay untouched.
case_forks_browser() {
  lay_out_forks
  local roaming="$APPDATA_DIR/Roaming" p ok=0
  cp -a "$roaming" "$WORK/forks-before"
  velum use velum-tests/winforks -a --browser librewolf --skip-manifest-source || return 1
  themed "$roaming/librewolf/Profiles/$LIBRE" || ok=1
  while read -r p; do
    [ "$p" = "$roaming/librewolf/Profiles/$LIBRE" ] && continue
    [ ! -e "$p/chrome" ] || { echo "touched: $p"; ok=1; }
  done < <(fork_paths)
  has "Installed into profile LibreWolf default-default ($LIBRE)" || ok=1
  : >"$LOG.status"
  LOG=$LOG.status velum status --offline --browser LibreWolf || ok=1
  cat "$LOG.status" >>"$LOG"
  grep -qF "Profile LibreWolf default-default ($LIBRE)" "$LOG.status" || ok=1
  ! grep -qF "Profile Firefox" "$LOG.status" || ok=1
  velum use velum-tests/winforks -a --browser librewolfe --skip-manifest-source && ok=1
  has "did you mean librewolf?" || ok=1
  # A --profiles entry that names no profile of any browser: the closest
  # names, and nothing changes.
  rm -rf "$WORK/forks-typo"
  cp -a "$roaming" "$WORK/forks-typo"
  velum use velum-tests/winforks --profiles 'Default (relase)' --skip-manifest-source && ok=1
  has 'no profile of any browser is named "Default (relase)"' || ok=1
  has "did you mean Default (release)" || ok=1
  same_tree "$WORK/forks-typo" "$roaming" || { echo "changed by a refused run"; ok=1; }
  return $ok
}

# Every browser found, grouped under its name in the order they are offered
# (the prompt needs a terminal, which wine does not give: the unattended
# run lists the same groups), each profile judged by its Firefox version:
# Zen by the Gecko 115 in prefs.js (inside the theme's 110-120), not its own
# 1.7.2b; Floorp by 128, not 11.20. Then update and restore per profile.
case_forks_all() {
  lay_out_forks
  local roaming="$APPDATA_DIR/Roaming" p ok=0
  rm -rf "$WORK/forks-before"
  cp -a "$roaming" "$WORK/forks-before"
  velum use velum-tests/winforks -a --skip-manifest-source || return 1
  while read -r p; do themed "$p" || { echo "not themed: $p"; ok=1; }; done < <(fork_paths)
  in_order "With profile Firefox default-release ($FF_RELEASE)" \
    "With profile Firefox Nightly default-nightly ($FF_NIGHTLY)" \
    "With profile LibreWolf default-default ($LIBRE)" \
    "With profile Floorp default-release ($FLOORP)" \
    "With profile Zen Default (release) ($ZEN)" || ok=1
  has "Firefox default-release ($FF_RELEASE) (version 135.0)" || ok=1
  has "Floorp default-release ($FLOORP) (version 128.0)" || ok=1
  has "LibreWolf default-default ($LIBRE) (version 134.0)" || ok=1
  ! has "($ZEN) (version" || { echo "Zen judged by its own version"; ok=1; }

  velum status --offline || ok=1
  for p in "Firefox default-release" "Firefox Nightly default-nightly" \
    "LibreWolf default-default" "Floorp default-release" "Zen Default (release)"; do
    has "Profile $p (" || { echo "status lacks $p"; ok=1; }
  done
  # update, one profile named by its Windows path: the theme has not moved.
  : >"$LOG.update"
  LOG=$LOG.update velum update --profiles "C:\\users\\$CURRENT_USER\\AppData\\Roaming\\zen\\Profiles\\$ZEN" || ok=1
  cat "$LOG.update" >>"$LOG"
  grep -qF "Zen Default (release)" "$LOG.update" || ok=1
  ! grep -qF "Floorp" "$LOG.update" || ok=1

  # restore the Zen profile alone, by its name: named, and the others keep
  # their theme.
  : >"$LOG.restore"
  LOG=$LOG.restore velum restore --profiles 'Default (release)' || ok=1
  cat "$LOG.restore" >>"$LOG"
  grep -qF "Restored profile Zen Default (release) ($ZEN)" "$LOG.restore" || ok=1
  themed "$roaming/zen/Profiles/$ZEN" && ok=1
  themed "$roaming/Floorp/Profiles/$FLOORP" || ok=1
  velum restore -a || ok=1
  for p in "Firefox default-release" "Firefox Nightly default-nightly" \
    "LibreWolf default-default" "Floorp default-release"; do
    has "Restored profile $p (" || { echo "restore did not name $p"; ok=1; }
  done
  for b in Mozilla/Firefox/Profiles librewolf/Profiles Floorp/Profiles zen/Profiles; do
    restored_tree "$WORK/forks-before/$b" "$roaming/$b" || { echo "not as before: $b"; ok=1; }
  done
  return $ok
}

lay_out_profiles "$APPDATA_DIR" "$P1" "$P2"
run_case version case_version
run_case list case_list
run_case get case_get
run_case use-by-name case_use
run_case reapply case_reapply
run_case restore case_restore
run_case failed-install-untouched case_failed_install
run_case git-for-windows case_git_for_windows
run_case try-firefox-from-registry case_try
run_case try-fork-from-registry case_try_fork
run_case non-ascii-user case_non_ascii_user
run_case non-ascii-arguments case_non_ascii_arguments
run_case profile-letter-case case_profile_letter_case
if prepare_fold_themes >"$WORK/fold-themes.log" 2>&1 &&
  prepare_device_themes >>"$WORK/fold-themes.log" 2>&1 &&
  serve_theme cache-plain mytheme >>"$WORK/fold-themes.log" 2>&1 &&
  serve_theme cache-dot mytheme. >>"$WORK/fold-themes.log" 2>&1; then
  run_case folded-names case_folded_names
  run_case refused-names case_refused_names
  run_case cache-names case_cache_names
else
  echo "FAIL  folded-names, refused-names, cache-names: couldn't serve their themes (see $WORK/fold-themes.log)"
  FAILED=$((FAILED + 3))
fi
if [ ! -d "$GALLERY" ]; then
  echo "skip  simplefox, simplefox-restore: no gallery at $GALLERY"
  SKIPPED=$((SKIPPED + 2))
elif ! prepare_gallery >"$WORK/gallery.log" 2>&1; then
  echo "FAIL  simplefox: couldn't serve the gallery's SimpleFox (see $WORK/gallery.log)"
  FAILED=$((FAILED + 1))
else
  run_case simplefox case_simplefox
  run_case simplefox-restore case_simplefox_restore
fi
if prepare_forks_theme >"$WORK/forks-theme.log" 2>&1; then
  run_case forks-browser-limits case_forks_browser
  run_case forks-grouped-versions-restore case_forks_all
else
  echo "FAIL  forks-browser-limits, forks-grouped-versions-restore: couldn't serve their theme (see $WORK/forks-theme.log)"
  FAILED=$((FAILED + 2))
fi
rm -rf "$APPDATA_DIR/Roaming/librewolf" "$APPDATA_DIR/Roaming/Floorp" "$APPDATA_DIR/Roaming/zen"
echo "windows-e2e: $PASSED passed, $FAILED failed, $SKIPPED skipped"
[ $FAILED -eq 0 ]
