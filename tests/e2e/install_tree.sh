#!/bin/bash
# cmake --install into a prefix with a blank in its name: every file is in
# its place, the desktop entry and the man page pass their checkers, the
# icons are the ship enlarged with nearest-neighbour sampling, and the
# launcher makes the player's folder, links the data into it and runs the
# game there, which then writes its settings, scores and screenshots there;
# a run file named from the folder the command is given in is found.
. "$(dirname "$0")/lib.sh"
e2e_setup

PREFIX="$E2E_DIR/the prefix"
cmake --install "$VORTANA_BINARY_DIR" --prefix "$PREFIX" >install.log 2>&1 ||
  e2e_fail "cmake --install failed: $(cat install.log)"
touch installed.mark
LAUNCHER="$PREFIX/games/vortana"
SHARED="$PREFIX/share/games/vortana"

for f in games/vortana lib/games/vortana/vortana; do
  [ -f "$PREFIX/$f" ] && [ -x "$PREFIX/$f" ] || e2e_fail "$f is not an executable file"
done
for f in $E2E_DATA_FILES; do
  cmp -s "$SHARED/$f" "$VORTANA_GAME_DIR/$f" || e2e_fail "share/games/vortana/$f differs from the build's"
done
for f in "share/applications/$VORTANA_APP_ID.desktop" "share/metainfo/$VORTANA_APP_ID.metainfo.xml" \
  share/man/man6/vortana.6.gz share/doc/vortana/copyright share/doc/vortana/changelog.gz; do
  [ -f "$PREFIX/$f" ] || e2e_fail "$f is missing"
done

# Icons: a PNG of each hicolor size; the 32-pixel one holds the ship of the
# data file at (0, 8) over a backdrop without the sprites' transparent
# colour, and the others are it resampled to nearest neighbours.
icon() { echo "$PREFIX/share/icons/hicolor/$1x$1/apps/vortana.png"; }
for size in 16 32 48 64 128 256; do
  [ "$(identify -format '%m %wx%h' "$(icon $size)" 2>/dev/null)" = "PNG ${size}x$size" ] ||
    e2e_fail "the ${size}x$size icon is not a PNG of that size"
done
dat "$VORTANA_GAME_DIR/data.dat" -e -o ship.bmp SHIP_DART_BMP </dev/null >/dev/null 2>&1 ||
  e2e_fail "cannot export the ship from data.dat"
convert ship.bmp -transparent 'rgb(255,0,255)' ship.png
convert "$(icon 32)" ship.png -geometry +0+8 -composite icon-with-ship.png
[ "$(compare -metric AE -fuzz 3% "$(icon 32)" icon-with-ship.png null: 2>&1)" = 0 ] ||
  e2e_fail "the ship is not on the icon at (0, 8)"
[ "$(e2e_count_colour "$(icon 32)" 0 0 32 32 255 0 255)" = 0 ] ||
  e2e_fail "the transparent colour shows on the icon"
for size in 16 48 64 128 256; do
  convert "$(icon 32)" -sample "${size}x$size" sampled.png
  [ "$(compare -metric AE "$(icon $size)" sampled.png null: 2>&1)" = 0 ] ||
    e2e_fail "the ${size}x$size icon is not the 32x32 one resampled to nearest neighbours"
done

DESKTOP="$PREFIX/share/applications/$VORTANA_APP_ID.desktop"
desktop-file-validate "$DESKTOP" >validate.txt 2>&1 || e2e_fail "desktop-file-validate: $(cat validate.txt)"
grep -qFx "Exec=\"$LAUNCHER\"" "$DESKTOP" || e2e_fail "Exec does not run $LAUNCHER: $(grep Exec "$DESKTOP")"
grep -qFx 'Categories=Game;ArcadeGame;' "$DESKTOP" || e2e_fail "wrong categories"
grep -qFx 'Icon=vortana' "$DESKTOP" || e2e_fail "wrong icon name"

MANPAGE="$PREFIX/share/man/man6/vortana.6.gz"
[ "$(od -An -tu1 -j4 -N4 "$MANPAGE" | tr -d ' ')" = 0000 ] ||
  e2e_fail "the man page's gzip header holds a time stamp"
MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$MANPAGE" >/dev/null 2>man-warnings.txt
[ ! -s man-warnings.txt ] || e2e_fail "man warns: $(cat man-warnings.txt)"
MANWIDTH=200 man -l "$MANPAGE" >man.txt 2>/dev/null
for text in '^NAME' '^SYNOPSIS' '^DESCRIPTION' '^FILES' '\[FILTER\]' '\[VSYNC\]' '\[FULLSCREEN\]' \
  '\[SOUND\]' '\[MUSIC\]' '\[WINDOWSCALE\]' '\[JOYSTICK\]' 'DOUBLESLOW' '^OPTIONS' '--cave classic|today|random|board|SEED' \
  '--board URL' '^BOARDS' '\[BOARD\]' '--replay FILE' '--verify FILE' '^RUNS' "$SHARED/\$"; do
  grep -q -- "$text" man.txt || e2e_fail "the man page lacks '$text'"
done

# launch ENV...: runs the launcher in an environment of only ENV (no
# display, so the game stops at once after starting); sets LAUNCH_STATUS.
launch() {
  env -i PATH="$PATH" "$@" "$LAUNCHER" >launch.out 2>launch.err
  LAUNCH_STATUS=$?
}

# expect_folder DIR: DIR holds a link to each shared data file, and the game
# was started (it stopped for want of a display).
expect_folder() {
  grep -q 'DISPLAY is not set' launch.err || e2e_fail "the game was not started: $(cat launch.err)"
  for f in $E2E_DATA_FILES; do
    [ -L "$1/$f" ] && [ "$(readlink "$1/$f")" = "$SHARED/$f" ] ||
      e2e_fail "$1/$f is not a link to the shared $f"
  done
}

HOME1="$E2E_DIR/home of one"
mkdir -p "$HOME1" "$E2E_DIR/xdg data"
launch HOME="$HOME1"
expect_folder "$HOME1/.local/share/vortana"
launch HOME="$HOME1" XDG_DATA_HOME="$E2E_DIR/xdg data"
expect_folder "$E2E_DIR/xdg data/vortana"
launch HOME="$HOME1" XDG_DATA_HOME="relative/data"
expect_folder "$HOME1/.local/share/vortana"
[ ! -e "relative" ] || e2e_fail "a relative XDG_DATA_HOME was used"

# A link left by an older installation is renewed, a file of the player's
# own is kept, and the game runs in the folder (it reads the settings there:
# the DOUBLE filter asks for a 640x480 picture).
OWN="$E2E_DIR/own home"
mkdir -p "$OWN/.local/share/vortana"
ln -s /nowhere/old/data.dat "$OWN/.local/share/vortana/data.dat"
printf 'my own cave' >"$OWN/.local/share/vortana/Map.FMP"
printf '[FILTER] = DOUBLE\n' >"$OWN/.local/share/vortana/vortana.cfg"
launch HOME="$OWN"
grep -q 'cannot open a display for a 640x480 picture' launch.err || e2e_fail "the game did not read its folder's settings: $(cat launch.err)"
[ "$(readlink "$OWN/.local/share/vortana/data.dat")" = "$SHARED/data.dat" ] || e2e_fail "the old link was not renewed"
[ ! -L "$OWN/.local/share/vortana/Map.FMP" ] && [ "$(cat "$OWN/.local/share/vortana/Map.FMP")" = 'my own cave' ] ||
  e2e_fail "the player's own Map.FMP was replaced"

# No folder can be made: one clear line and status 1.
printf 'x' >"$E2E_DIR/a file"
launch HOME="$HOME1" XDG_DATA_HOME="$E2E_DIR/a file/data"
[ "$LAUNCH_STATUS" -eq 1 ] || e2e_fail "status $LAUNCH_STATUS when no folder can be made"
[ "$(cat launch.err)" = "vortana: cannot make the folder $E2E_DIR/a file/data/vortana for your settings and high scores" ] ||
  e2e_fail "unclear message: $(cat launch.err)"
launch
[ "$LAUNCH_STATUS" -eq 1 ] && grep -q '^vortana: neither HOME nor XDG_DATA_HOME is set' launch.err ||
  e2e_fail "without HOME: status $LAUNCH_STATUS, $(cat launch.err)"

# Runs given to --verify through the launcher: a name relative to the folder
# the command is given in, and the player's own runs/last.vrun.
PILOT=$VORTANA_BINARY_DIR/tools/autopilot/vortana_autopilot
mkdir -p "$E2E_DIR/a run" "$HOME1/.local/share/vortana/runs"
cd "$E2E_DIR/a run" || e2e_fail "cannot enter $E2E_DIR/a run"
"$PILOT" --dir "$SHARED" --level 3 --gravity 2 --seeds 1 --ticks 400 --record flown.vrun >pilot.txt 2>&1
[ -s flown.vrun ] || e2e_fail "the autopilot wrote no run: $(cat pilot.txt)"
cp flown.vrun "$HOME1/.local/share/vortana/runs/last.vrun"
env -i PATH="$PATH" HOME="$HOME1" "$LAUNCHER" --verify flown.vrun runs/last.vrun >verify.out 2>verify.err ||
  e2e_fail "--verify through the launcher: status $? ($(cat verify.out verify.err))"
printf '%s\n%s\n' "$(e2e_verify_line "$E2E_DIR/a run/flown.vrun")" \
  "$(cd "$HOME1/.local/share/vortana" && e2e_verify_line runs/last.vrun)" >expected.out
cmp -s verify.out expected.out || e2e_fail "--verify through the launcher said: $(cat verify.out verify.err)"
cd "$E2E_DIR" || exit 1

# The game itself, started by the launcher for a player with an empty home:
# a screenshot in the menu, then Escape; everything it writes is in the
# player's folder.
FRESH="$E2E_DIR/fresh home"
mkdir -p "$FRESH"
e2e_start_x
HOME="$FRESH" VORTANA_BIN="$LAUNCHER" e2e_run
e2e_wait_window
USERDIR="$FRESH/.local/share/vortana"
cd "$USERDIR" || e2e_fail "the launcher made no folder in the fresh home"
e2e_hold F3 10 test -f dump0.bmp || e2e_fail "the screenshot is not in the player's folder"
e2e_quit
[ "$E2E_STATUS" -eq 0 ] || e2e_fail "exit status $E2E_STATUS"
{ printf '[FILTER] = NORMAL\n[VSYNC] = NO\n[FULLSCREEN] = YES\n[WINDOWSCALE] = 1\n[SOUND] = YES\n[MUSIC] = YES\n[VOLUME] = 5\n[JOYSTICK] = YES\n'; e2e_default_cfg_tail; } >"$E2E_DIR/default.cfg"
cmp -s vortana.cfg "$E2E_DIR/default.cfg" || e2e_fail "vortana.cfg in the player's folder holds: $(cat vortana.cfg)"
[ "$(stat -c %s scores.dat)" -eq 200 ] || e2e_fail "no high-score file in the player's folder"
written=$(find "$PREFIX" -newer "$E2E_DIR/installed.mark")
[ -z "$written" ] || e2e_fail "the game wrote into the installation: $written"
echo "PASS"
