#!/usr/bin/env bash
# Installs catalog themes with velum into fresh Firefox profiles and has a real
# Firefox draw them, offline.
#
#   tools/firefox-check.sh [NAME[:VARIANT]...]
#
# Without names every catalog entry is checked except those marked
# `unsupported`. An entry with variants is checked with the variant velum
# takes without a terminal (its `default variant`) unless one is named: velum
# runs as a script would, `velum use NAME -a` with standard input on /dev/null. For each theme it prints whether velum installed it, whether
# Firefox drew something other than the stock look (compared with a screenshot
# of an untouched profile), for a theme with options (Lepton, FF-ULTIMA)
# whether one option set with `velum set` made Firefox draw the theme
# differently, whether `velum restore` then put the theme's preferences in
# prefs.js and the stock look back ("prefs" when the preferences are back but
# Firefox itself rearranged its toolbar meanwhile), and the screenshot's path.
#
# Environment:
#   VELUM          the velum binary (default: build/velum)
#   GALLERY        the folder of theme bundles (default: ../shared/gallery)
#   FIREFOX        the Firefox binary (default: firefox-esr, else firefox)
#   CHECK_DIR      where profiles and screenshots go (default: a new temporary folder)
#   START_TIMEOUT  seconds allowed for Firefox's window to appear (default: 90)
#   SETTLE         seconds Firefox gets to finish drawing after that (default: 4)
#   THEME_TIMEOUT  seconds allowed per theme for installing (default: 60)
#   ARCHIVE_THEMES the themes checked once more without git, through the forge's
#                  zip archives (default: lepton gnome simplefox)
#   NO_ARCHIVES    when set, skip that check
#   NO_TRY         when set, skip the last check: the first theme once more
#                  through `velum try`, drawn in a throw-away profile that must
#                  be gone once Firefox has ended
#
# Exit status: 0 when every checked theme installed and was drawn, 1 otherwise,
# 2 when the check itself could not run.
set -uo pipefail
cd "$(dirname "$0")/.." || exit 2

VELUM=${VELUM:-build/velum}
GALLERY=${GALLERY:-../shared/gallery}
SETTLE=${SETTLE:-4}
START_TIMEOUT=${START_TIMEOUT:-90}
THEME_TIMEOUT=${THEME_TIMEOUT:-60}
WIDTH=1280
HEIGHT=800

die() {
  echo "firefox-check: $*" >&2
  exit 2
}

# The Debian packages this check needs: Firefox ESR, a virtual X server and
# ImageMagick for taking and comparing screenshots.
ensure_packages() {
  local missing=()
  command -v firefox-esr >/dev/null || command -v firefox >/dev/null || missing+=(firefox-esr)
  command -v Xvfb >/dev/null || missing+=(xvfb)
  command -v import >/dev/null && command -v compare >/dev/null || missing+=(imagemagick)
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "firefox-check: installing ${missing[*]}" >&2
  local sudo=()
  [ "$(id -u)" -eq 0 ] || sudo=(sudo)
  if ! "${sudo[@]}" apt-get update -qq ||
    ! DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends \
      "${missing[@]}" >&2; then
    die "couldn't install ${missing[*]}"
  fi
}

ensure_packages
[ -x "$VELUM" ] || die "no velum binary at $VELUM (build it first: ./dev build)"
[ -d "$GALLERY" ] || die "no theme gallery at $GALLERY"
[ -f "$GALLERY/gallery.tsv" ] || die "no gallery.tsv in $GALLERY"
FIREFOX=${FIREFOX:-$(command -v firefox-esr || command -v firefox)}
VELUM=$(realpath "$VELUM")
GALLERY=$(realpath "$GALLERY")

WORK=${CHECK_DIR:-$(mktemp -d /tmp/velum-firefox-check.XXXXXX)}
mkdir -p "$WORK" || die "couldn't create $WORK"
WORK=$(realpath "$WORK")

# Processes this script started, stopped by their ids on exit.
PIDS=()
FIREFOX_PID=
# shellcheck disable=SC2317  # called through the trap
cleanup() {
  local pid
  [ -n "$FIREFOX_PID" ] && kill "$FIREFOX_PID" 2>/dev/null
  for pid in "${PIDS[@]}"; do kill "$pid" 2>/dev/null; done
  wait 2>/dev/null
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# --- the gallery, served offline ---------------------------------------------
# Each bundle becomes a bare repository OWNER/REPO below a local git daemon;
# git rewrites https://github.com/ to it, so catalog addresses resolve offline.
SRV="$WORK/srv"
mkdir -p "$SRV"
while IFS=$'\t' read -r _ repo _; do
  path=${repo#https://github.com/}
  [ -d "$SRV/$path" ] && continue
  git clone -q --bare "$GALLERY/${path/\//+}.bundle" "$SRV/$path" ||
    die "couldn't unpack the bundle of $repo"
done < <(tail -n +2 "$GALLERY/gallery.tsv")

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
PORT=$(free_port) || die "no free port for git daemon"
git daemon --export-all --reuseaddr --listen=127.0.0.1 --port="$PORT" --base-path="$SRV" "$SRV" \
  >"$WORK/git-daemon.log" 2>&1 &
PIDS+=($!)
for _ in $(seq 50); do
  (exec 3<>"/dev/tcp/127.0.0.1/$PORT") 2>/dev/null && break
  sleep 0.1
done

# --- a virtual display -------------------------------------------------------
DISPLAY_NUM=
for n in $(seq 90 130); do
  [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ] && continue
  Xvfb ":$n" -screen 0 "${WIDTH}x${HEIGHT}x24" -nolisten tcp >"$WORK/xvfb.log" 2>&1 &
  xpid=$!
  sleep 1
  if kill -0 "$xpid" 2>/dev/null; then
    PIDS+=("$xpid")
    DISPLAY_NUM=$n
    break
  fi
done
[ -n "$DISPLAY_NUM" ] || die "couldn't start Xvfb"
export DISPLAY=":$DISPLAY_NUM"

# --- Firefox, kept offline and quiet -----------------------------------------
# Appended to a profile's user.js after velum wrote it: no updates, telemetry,
# first-run pages or network (a dead proxy catches whatever is left).
OFFLINE_PREFS='
user_pref("app.update.disabledForTesting", true);
user_pref("app.update.auto", false);
user_pref("app.normandy.enabled", false);
user_pref("browser.shell.checkDefaultBrowser", false);
user_pref("browser.startup.homepage_override.mstone", "ignore");
user_pref("browser.startup.page", 0);
user_pref("browser.startup.homepage", "about:blank");
user_pref("startup.homepage_welcome_url", "");
user_pref("startup.homepage_welcome_url.additional", "");
user_pref("browser.aboutwelcome.enabled", false);
user_pref("browser.newtabpage.enabled", false);
user_pref("browser.sessionstore.resume_from_crash", false);
user_pref("browser.tabs.warnOnClose", false);
user_pref("browser.warnOnQuit", false);
user_pref("browser.discovery.enabled", false);
user_pref("browser.search.update", false);
user_pref("browser.safebrowsing.malware.enabled", false);
user_pref("browser.safebrowsing.phishing.enabled", false);
user_pref("browser.safebrowsing.downloads.enabled", false);
user_pref("browser.safebrowsing.update.enabled", false);
user_pref("browser.translations.enable", false);
user_pref("datareporting.policy.dataSubmissionEnabled", false);
user_pref("datareporting.healthreport.uploadEnabled", false);
user_pref("toolkit.telemetry.enabled", false);
user_pref("toolkit.telemetry.reportingpolicy.firstRun", false);
user_pref("extensions.update.enabled", false);
user_pref("extensions.getAddons.cache.enabled", false);
user_pref("extensions.systemAddon.update.enabled", false);
user_pref("network.captive-portal-service.enabled", false);
user_pref("network.connectivity-service.enabled", false);
user_pref("network.dns.disablePrefetch", true);
user_pref("network.prefetch-next", false);
user_pref("network.proxy.type", 1);
user_pref("network.proxy.http", "127.0.0.1");
user_pref("network.proxy.http_port", 9);
user_pref("network.proxy.ssl", "127.0.0.1");
user_pref("network.proxy.ssl_port", 9);
user_pref("network.proxy.no_proxies_on", "");
user_pref("network.proxy.allow_hijacking_localhost", true);
user_pref("services.settings.server", "http://127.0.0.1:9/");
user_pref("ui.caretBlinkTime", 0);
user_pref("toolkit.cosmeticAnimations.enabled", false);
user_pref("ui.prefersReducedMotion", 1);
'

# new_profile DIR: a profile folder that Firefox itself filled on a first,
# headless start (so prefs.js holds the Firefox version velum reads).
new_profile() {
  local dir=$1
  mkdir -p "$dir"
  printf '%s\n' "$OFFLINE_PREFS" >"$dir/user.js"
  MOZ_HEADLESS=1 timeout 60 "$FIREFOX" --headless --no-remote -profile "$dir" \
    --screenshot "$dir/first-start.png" about:blank >"$dir/first-start.log" 2>&1
  rm -f "$dir/first-start.png"
  [ -f "$dir/prefs.js" ]
}

# screenshot PROFILE PNG: starts Firefox on the virtual display, waits for it
# to draw, photographs the screen and stops that Firefox.
screenshot() {
  local profile=$1 png=$2 pid
  MOZ_CRASHREPORTER_DISABLE=1 "$FIREFOX" --no-remote -profile "$profile" \
    -width "$WIDTH" -height "$HEIGHT" about:blank >"$profile/run.log" 2>&1 &
  pid=$!
  FIREFOX_PID=$pid
  # The screen stays one flat colour until the window is mapped.
  local waited=0
  while [ $waited -lt "$START_TIMEOUT" ] && kill -0 "$pid" 2>/dev/null; do
    sleep 2
    waited=$((waited + 2))
    import -window root "$png" 2>>"$profile/run.log" &&
      [ "$(identify -format %k "$png" 2>/dev/null)" -gt 1 ] && break
  done
  sleep "$SETTLE"
  import -window root "$png" 2>>"$profile/run.log"
  kill "$pid" 2>/dev/null
  for _ in $(seq 50); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  kill -9 "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
  FIREFOX_PID=
  [ -s "$png" ]
}

# differing_pixels A B: how many pixels differ between two screenshots.
differing_pixels() {
  compare -metric AE -fuzz 3% "$1" "$2" null: 2>&1 | awk '{printf "%d", $1}'
}

# default_variant FILE: the default variant a catalog manifest names, if any.
default_variant() {
  sed -n 's/^default variant: *"\{0,1\}\([^"]*\)"\{0,1\} *$/\1/p' "$1" | head -n 1
}

# option_of NAME: the theme options (NAME=VALUE ...) that the check sets for a
# theme with options, to see Firefox draw the theme differently.
option_of() {
  case $1 in
    lepton) echo userChrome.hidden.tabbar=on ;;     # no tab bar above the toolbar
    # The navigation bar at the bottom; FF-ULTIMA moves it only when it
    # floats (or hides itself).
    ff-ultima) echo ultima.navbar.position=bottom ultima.navbar.float=on ;;
  esac
}

# --- the stock look ----------------------------------------------------------
echo "firefox-check: $("$FIREFOX" --version 2>/dev/null), work folder $WORK" >&2
STOCK="$WORK/stock"
new_profile "$STOCK/profiles/velumchk.default" || die "Firefox couldn't create a profile"
screenshot "$STOCK/profiles/velumchk.default" "$WORK/stock.png" || die "couldn't take a screenshot"
screenshot "$STOCK/profiles/velumchk.default" "$WORK/stock-again.png" ||
  die "couldn't take a screenshot"
# Two pictures of the same stock Firefox differ a little (timing, caret); a
# theme counts as drawn when it differs from the stock look by clearly more.
NOISE=$(differing_pixels "$WORK/stock.png" "$WORK/stock-again.png")
THRESHOLD=$((NOISE * 2 + 2000))

# --- the themes --------------------------------------------------------------
entries=("$@")
if [ ${#entries[@]} -eq 0 ]; then
  for f in catalog/*.yaml; do
    grep -q '^unsupported:' "$f" && continue
    entries+=("$(basename "$f" .yaml)")
  done
fi

# restored_prefs PROFILE BEFORE: whether every preference of the theme's
# user.js (now user.js.bak) that the profile's own user.js does not set
# stands in prefs.js as it did in BEFORE, the prefs.js from before velum: the
# same line, or none where there was none.
restored_prefs() {
  local profile=$1 before=$2 name
  [ -f "$profile/user.js.bak" ] || return 1
  while read -r name; do
    # The profile's own user.js, back now, sets its preferences again anyway.
    grep -qF "user_pref(\"$name\"," "$profile/user.js" && continue
    [ "$(grep -F "user_pref(\"$name\"," "$profile/prefs.js")" = \
      "$(grep -F "user_pref(\"$name\"," "$before")" ] || {
      echo "firefox-check: after restore, prefs.js has $name unlike before velum" >&2
      return 1
    }
  done < <(sed -n 's/^[[:space:]]*user_pref("\([^"]*\)".*/\1/p' "$profile/user.js.bak")
}

# firefox_rearranged PROFILE BEFORE: whether Firefox itself changed its
# toolbar layout or sidebar while the theme was in (a theme that turns on
# vertical tabs makes Firefox move its buttons and turn on the new sidebar).
# Those preferences are Firefox's own, not the theme's: restore leaves them,
# so the look differs from the stock one although every preference the
# theme set is back (the check above). Such a theme counts as restored, and
# its row says "prefs".
firefox_rearranged() {
  local profile=$1 before=$2 name
  for name in browser.uiCustomization.state sidebar.revamp; do
    grep -qF "user_pref(\"$name\"," "$profile/user.js.bak" && continue
    [ "$(grep -F "user_pref(\"$name\"," "$profile/prefs.js")" = \
      "$(grep -F "user_pref(\"$name\"," "$before")" ] || return 0
  done
  return 1
}

failed=0
printf '%-24s %-18s %-9s %-8s %-8s %s\n' theme variant installed drawn restored screenshot
for entry in "${entries[@]}"; do
  name=${entry%%:*}
  variant=
  [[ $entry == *:* ]] && variant=${entry#*:}
  manifest="catalog/$name.yaml"
  if [ ! -f "$manifest" ]; then
    printf '%-24s %-18s %-9s %-8s %-8s %s\n' "$name" - no - - "no catalog entry"
    failed=1
    continue
  fi
  named=$variant
  [ -n "$variant" ] || variant=$(default_variant "$manifest")
  dir="$WORK/themes/$name${variant:+-$variant}"
  home="$dir/home"
  profile="$dir/profiles/velumchk.default"
  png="$dir/screenshot.png"
  rm -rf "$dir"
  mkdir -p "$home"

  installed=no drawn=no restored=no option_line=
  if new_profile "$profile"; then
    cp "$profile/prefs.js" "$dir/prefs.before-velum.js"
    args=(use "$name")
    [ -n "$named" ] && args+=("$named")
    args+=(-a --profiles-dir "$dir/profiles" --skip-manifest-source)
    HOME="$home" GIT_CONFIG_COUNT=1 GIT_CONFIG_KEY_0="url.git://127.0.0.1:$PORT/.insteadOf" \
      GIT_CONFIG_VALUE_0=https://github.com/ GIT_TERMINAL_PROMPT=0 \
      timeout "$THEME_TIMEOUT" "$VELUM" "${args[@]}" </dev/null >"$dir/velum.log" 2>&1
    status=$?
    if [ $status -eq 0 ] && [ -f "$profile/chrome/userChrome.css" ]; then
      installed=yes
      printf '%s\n' "$OFFLINE_PREFS" >>"$profile/user.js"
      if screenshot "$profile" "$png"; then
        diff=$(differing_pixels "$WORK/stock.png" "$png")
        [ "${diff:-0}" -gt "$THRESHOLD" ] && drawn=yes
      fi
      # A theme option set with `velum set` (Firefox closed, so prefs.js too)
      # must change what Firefox draws, compared with the theme's own look.
      setting=$(option_of "$name")
      if [ -n "$setting" ] && [ "$drawn" = yes ]; then
        option_png="$dir/option.png" option_drawn=no
        # shellcheck disable=SC2086  # $setting is several NAME=VALUE words
        if HOME="$home" timeout "$THEME_TIMEOUT" "$VELUM" set $setting -a \
          --profiles-dir "$dir/profiles" </dev/null >"$dir/velum-set.log" 2>&1 &&
          screenshot "$profile" "$option_png"; then
          diff=$(differing_pixels "$png" "$option_png")
          [ "${diff:-0}" -gt "$THRESHOLD" ] && option_drawn=yes
        fi
        [ "$option_drawn" = yes ] || failed=1
        option_line=$(printf 'option: %-16s %-34s drawn %-4s %s' "$name" "$setting" "$option_drawn" \
          "$([ -s "$option_png" ] && echo "$option_png" || echo "(see $dir/velum-set.log)")")
      fi
      # Undone: restore puts back the files and the preferences the theme's
      # user.js set (Firefox has copied them into prefs.js by now), and
      # Firefox draws its stock look again. This check added its offline
      # preferences to user.js after velum wrote it, which velum rightly
      # takes for a change made by hand: --replace-edits (the change is kept
      # in velum-edits/ first).
      if HOME="$home" timeout "$THEME_TIMEOUT" "$VELUM" restore -a --replace-edits \
        --profiles-dir "$dir/profiles" </dev/null >"$dir/restore.log" 2>&1 &&
        restored_prefs "$profile" "$dir/prefs.before-velum.js" &&
        screenshot "$profile" "$dir/restored.png"; then
        diff=$(differing_pixels "$WORK/stock.png" "$dir/restored.png")
        if [ "${diff:-0}" -le "$THRESHOLD" ]; then
          restored=yes
        elif firefox_rearranged "$profile" "$dir/prefs.before-velum.js"; then
          restored=prefs
        fi
      fi
    fi
  fi
  [ "$installed" = yes ] && [ "$drawn" = yes ] && [ "$restored" != no ] || failed=1
  printf '%-24s %-18s %-9s %-8s %-8s %s\n' "$name" "${variant:--}" "$installed" "$drawn" \
    "$restored" "$([ -s "$png" ] && echo "$png" || echo "(see $dir/velum.log)")"
  [ -z "$option_line" ] || printf '%s\n' "$option_line"
done
# --- without git -------------------------------------------------------------
# Three themes again with git out of reach (VELUM_GIT=none, and a PATH holding
# no program): velum lists each repository through its smart-HTTP endpoint and
# fetches GitHub's zip archive of the commit it wants. The bundles are served
# as GitHub would, as static files (python3's http.server, which ignores the
# query of info/refs?service=git-upload-pack): the reference advertisement,
# and the archive (git archive) of every branch's commit.
# ARCHIVE_THEMES names them (default: lepton gnome simplefox); NO_ARCHIVES
# skips this part.
archive_site() {
  local path=$1 repo="$SRV/$1" site="$WORK/site/$1" name=${1#*/} commit
  mkdir -p "$site/info" "$site/archive" || return 1
  { printf '001e# service=git-upload-pack\n0000' && git upload-pack --advertise-refs "$repo"; } \
    >"$site/info/refs" || return 1
  for commit in $(git -C "$repo" for-each-ref --format='%(objectname)' refs/heads); do
    [ -f "$site/archive/$commit.zip" ] && continue
    git -C "$repo" archive --format=zip --prefix="$name-$commit/" \
      -o "$site/archive/$commit.zip" "$commit" || return 1
  done
}

check_without_git() {
  local entry=$1 name variant manifest address dir home profile png installed=no drawn=no
  name=${entry%%:*}
  variant=
  [[ $entry == *:* ]] && variant=${entry#*:}
  manifest="catalog/$name.yaml"
  address=$(sed -n 's/^download: *//p' "$manifest" 2>/dev/null | head -n 1)
  [ -n "$variant" ] || variant=$(default_variant "$manifest")
  dir="$WORK/without-git/$name${variant:+-$variant}"
  home="$dir/home"
  profile="$dir/profiles/velumchk.default"
  png="$dir/screenshot.png"
  rm -rf "$dir"
  mkdir -p "$home" "$dir/bin"
  if [[ $address == https://github.com/* ]] && archive_site "${address#https://github.com/}" &&
    new_profile "$profile"; then
    local args=(use "$name")
    [ -n "$variant" ] && args+=("$variant")
    args+=(-a --profiles-dir "$dir/profiles" --skip-manifest-source)
    # timeout by its path: the PATH of the run finds nothing.
    HOME="$home" PATH="$dir/bin" VELUM_GIT=none no_proxy=127.0.0.1 NO_PROXY=127.0.0.1 \
      GIT_CONFIG_COUNT=1 GIT_CONFIG_KEY_0="url.http://127.0.0.1:$HTTP_PORT/.insteadOf" \
      GIT_CONFIG_VALUE_0=https://github.com/ \
      "$(command -v timeout)" "$THEME_TIMEOUT" "$VELUM" "${args[@]}" </dev/null >"$dir/velum.log" 2>&1
    if [ $? -eq 0 ] && [ -f "$profile/chrome/userChrome.css" ] && [ ! -e "$profile/chrome/.git" ]; then
      installed=yes
      printf '%s\n' "$OFFLINE_PREFS" >>"$profile/user.js"
      if screenshot "$profile" "$png"; then
        diff=$(differing_pixels "$WORK/stock.png" "$png")
        [ "${diff:-0}" -gt "$THRESHOLD" ] && drawn=yes
      fi
    fi
  fi
  printf '%-24s %-18s %-9s %-8s %s\n' "$name (no git)" "${variant:--}" "$installed" "$drawn" \
    "$([ -s "$png" ] && echo "$png" || echo "(see $dir/velum.log)")"
  [ "$installed" = yes ] && [ "$drawn" = yes ]
}

if [ -z "${NO_ARCHIVES:-}" ]; then
  if ! command -v python3 >/dev/null; then
    echo "firefox-check: no python3 to serve archives: the check without git is skipped" >&2
  else
    HTTP_PORT=$(free_port) || die "no free port for the archive server"
    mkdir -p "$WORK/site"
    python3 -m http.server --bind 127.0.0.1 --directory "$WORK/site" "$HTTP_PORT" \
      >"$WORK/http-server.log" 2>&1 &
    PIDS+=($!)
    for _ in $(seq 50); do
      (exec 3<>"/dev/tcp/127.0.0.1/$HTTP_PORT") 2>/dev/null && break
      sleep 0.1
    done
    for entry in ${ARCHIVE_THEMES:-lepton gnome simplefox}; do
      check_without_git "$entry" || failed=1
    done
  fi
fi

# --- velum try ---------------------------------------------------------------
# The first theme again, through `velum try`: Firefox must draw it in the
# throw-away profile, and the profile must be gone once Firefox has ended.
try_check() {
  local entry=$1 name variant dir
  name=${entry%%:*}
  variant=
  [[ $entry == *:* ]] && variant=${entry#*:}
  # Without a variant named, try takes the default one, as use does.
  dir="$WORK/try"
  rm -rf "$dir"
  mkdir -p "$dir/home" "$dir/tmp" "$dir/bin"
  # velum starts the `firefox` of the search path: this one is the same
  # Firefox, kept offline and at the size of the other screenshots.
  printf '%s\n' "$OFFLINE_PREFS" >"$dir/offline.js"
  {
    echo '#!/bin/sh'
    echo 'profile= prev='
    echo 'for a in "$@"; do [ "$prev" = --profile ] && profile=$a; prev=$a; done'
    echo "[ -n \"\$profile\" ] || exec '$FIREFOX' \"\$@\""
    echo "cat '$dir/offline.js' >>\"\$profile/user.js\""
    echo "MOZ_CRASHREPORTER_DISABLE=1 exec '$FIREFOX' \"\$@\" -width $WIDTH -height $HEIGHT about:blank"
  } >"$dir/bin/firefox"
  chmod +x "$dir/bin/firefox"
  local args=(try "$name")
  [ -n "$variant" ] && args+=("$variant")
  HOME="$dir/home" TMPDIR="$dir/tmp" PATH="$dir/bin:$PATH" GIT_CONFIG_COUNT=1 \
    GIT_CONFIG_KEY_0="url.git://127.0.0.1:$PORT/.insteadOf" GIT_CONFIG_VALUE_0=https://github.com/ \
    GIT_TERMINAL_PROMPT=0 "$VELUM" "${args[@]}" </dev/null >"$dir/velum.log" 2>&1 &
  local vpid=$! png="$dir/screenshot.png" waited=0 drawn=no gone=no diff
  PIDS+=("$vpid")
  while [ $waited -lt "$START_TIMEOUT" ] && kill -0 "$vpid" 2>/dev/null; do
    sleep 2
    waited=$((waited + 2))
    import -window root "$png" 2>/dev/null &&
      [ "$(identify -format %k "$png" 2>/dev/null)" -gt 1 ] && break
  done
  sleep "$SETTLE"
  if import -window root "$png" 2>/dev/null; then
    diff=$(differing_pixels "$WORK/stock.png" "$png")
    [ "${diff:-0}" -gt "$THRESHOLD" ] && drawn=yes
  fi
  # Closing Firefox ends the try; velum then removes the profile.
  pkill -TERM -f -- "--profile $dir/tmp/" 2>/dev/null
  for _ in $(seq 100); do
    kill -0 "$vpid" 2>/dev/null || break
    sleep 0.2
  done
  kill "$vpid" 2>/dev/null
  wait "$vpid" 2>/dev/null
  [ -z "$(ls -A "$dir/tmp")" ] && gone=yes
  printf 'try: %-19s %-18s drawn %-4s profile removed %-4s %s\n' "$name" "${variant:--}" \
    "$drawn" "$gone" "$png"
  [ "$drawn" = yes ] && [ "$gone" = yes ]
}

if [ ${#entries[@]} -gt 0 ] && [ -z "${NO_TRY:-}" ]; then
  try_check "${entries[0]}" || failed=1
fi

echo "firefox-check: stock look $WORK/stock.png, noise $NOISE pixels, threshold $THRESHOLD" >&2
exit $failed
