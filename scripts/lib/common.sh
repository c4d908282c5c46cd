# Shared by the scripts: where things are, installing what is missing, and a Wine session.
set -euo pipefail

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
JOBS=${JOBS:-$(nproc)}

say() { printf '%s\n' "$*" >&2; }
die() { say "error: $*"; exit 1; }

# Debian packages the build and the tests need.
PACKAGES=(cmake ninja-build g++ googletest dpf-source libstb-dev
          g++-mingw-w64-x86-64-posix wine wine64 xvfb xauth libgl1 libgl1-mesa-dri
          libegl-dev libegl1 libgl-dev libopengl-dev clang-19 libclang-rt-19-dev valgrind locales
          qtractor ardour python3)

# The editor's typefaces (static TTF, OFL), fetched into the build folder; CMake embeds them from there.
FONT_VERSION=0.4.1
FONT_PREFIX="$ROOT/build/deps/npm"
FONT_FILES=(space-grotesk/400Regular/SpaceGrotesk_400Regular.ttf
            space-grotesk/500Medium/SpaceGrotesk_500Medium.ttf
            space-grotesk/700Bold/SpaceGrotesk_700Bold.ttf
            jetbrains-mono/400Regular/JetBrainsMono_400Regular.ttf
            jetbrains-mono/500Medium/JetBrainsMono_500Medium.ttf
            ibm-plex-sans/400Regular/IBMPlexSans_400Regular.ttf
            ibm-plex-sans/500Medium/IBMPlexSans_500Medium.ttf)

# Installs the packages that are not there yet, through sudo when not root.
ensure_packages() {
    local missing=()
    for package in "$@"; do
        dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' || missing+=("$package")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    command -v apt-get >/dev/null || die "apt-get not found; install by hand: ${missing[*]}"
    local sudo=()
    if [ "$(id -u)" -ne 0 ]; then
        command -v sudo >/dev/null || die "not root and no sudo; install by hand: ${missing[*]}"
        sudo=(sudo)
    fi
    say "installing: ${missing[*]}"
    "${sudo[@]}" apt-get update -qq || die "apt-get update failed"
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq "${missing[@]}" >/dev/null ||
        die "could not install: ${missing[*]}"
}

# A decimal-comma locale, so the tests can show that numbers ignore the host's locale.
ensure_comma_locale() {
    locale -a 2>/dev/null | grep -qi '^de_DE.utf-\?8$' && return 0
    local sudo=()
    [ "$(id -u)" -eq 0 ] || sudo=(sudo)
    "${sudo[@]}" sed -i 's/^# *de_DE.UTF-8 UTF-8/de_DE.UTF-8 UTF-8/' /etc/locale.gen &&
        "${sudo[@]}" locale-gen >/dev/null || say "warning: could not generate de_DE.UTF-8"
}

# Fetches the font packages with npm when any of their files is missing.
ensure_fonts() {
    local dir="$FONT_PREFIX/node_modules/@expo-google-fonts" missing=0
    for file in "${FONT_FILES[@]}"; do
        [ -f "$dir/$file" ] || missing=1
    done
    [ "$missing" -eq 0 ] && return 0
    command -v npm >/dev/null || ensure_packages npm
    local packages=()
    for name in space-grotesk jetbrains-mono ibm-plex-sans; do
        packages+=("@expo-google-fonts/$name@$FONT_VERSION")
    done
    say "fetching the fonts: ${packages[*]}"
    mkdir -p "$FONT_PREFIX"
    npm install --prefix "$FONT_PREFIX" --no-audit --no-fund --ignore-scripts --loglevel=error "${packages[@]}" >&2 ||
        die "could not fetch the fonts with npm (${packages[*]}); without a network, copy their" \
            "node_modules folder into $FONT_PREFIX"
    for file in "${FONT_FILES[@]}"; do
        [ -f "$dir/$file" ] || die "the font packages lack $file"
    done
}

# One Xvfb for the whole run, ended with the script. The server takes a display that no other server
# holds and names it once it listens (editors opened before that fail to open); KIT_DISPLAY (":N") chooses
# one by hand, and when another server holds that one the script stops. Sets DISPLAY and XVFB_PID.
start_x() {
    local named chosen=()
    named=$(mktemp)
    [ -z "${KIT_DISPLAY:-}" ] || chosen=("$KIT_DISPLAY")
    Xvfb "${chosen[@]}" -displayfd 3 -screen 0 1920x1200x24 -noreset 3>"$named" >/dev/null 2>&1 &
    XVFB_PID=$!
    trap stop_x EXIT
    local waited=0
    until [ -s "$named" ]; do
        if ! kill -0 "$XVFB_PID" 2>/dev/null; then
            XVFB_PID=
            rm -f "$named"
            [ -z "${KIT_DISPLAY:-}" ] ||
                die "Xvfb did not start on display $KIT_DISPLAY (held by another X server?)"
            die "Xvfb did not start"
        fi
        [ $waited -lt 100 ] || { rm -f "$named"; die "Xvfb did not listen within 10 s"; }
        sleep 0.1
        waited=$((waited + 1))
    done
    DISPLAY=:$(<"$named")
    export DISPLAY
    rm -f "$named"
}

stop_x() {
    if [ -n "${XVFB_PID:-}" ] && kill "$XVFB_PID" 2>/dev/null; then
        wait "$XVFB_PID" 2>/dev/null || true
    fi
}

# Runs a command while the X server of start_x lives. When the server dies first, the command is stopped
# and the script fails saying so, rather than with every window test after it.
while_x_lives() {
    "$@" &
    local command=$!
    # Returns once either ends (at once when the server ended before).
    wait -n "$command" "$XVFB_PID" 2>/dev/null || true
    if ! kill -0 "$XVFB_PID" 2>/dev/null; then
        kill "$command" 2>/dev/null || true
        wait "$command" 2>/dev/null || true
        XVFB_PID=
        die "the X server of this test run (display $DISPLAY) died"
    fi
    wait "$command"
}

# An X server (start_x) and one persistent wineserver for the whole run; both end with the script.
# Usage: start_wine [prefix]   (default: build/windows/wineprefix)
start_wine() {
    export WINEPREFIX="${1:-$ROOT/build/windows/wineprefix}"
    export WINEDEBUG=-all LC_ALL=C.UTF-8
    export WINEDLLOVERRIDES='mscoree,mshtml=;winemenubuilder.exe=d;winedbg.exe=d'
    start_x
    trap stop_wine EXIT
    if [ ! -f "$WINEPREFIX/system.reg" ]; then
        say "creating the Wine prefix"
        wineboot -i >/dev/null 2>&1 || true
    fi
    # A server left by wineboot would exit on its own later: replace it by one that stays.
    wineserver -k >/dev/null 2>&1 || true
    wineserver -w >/dev/null 2>&1 || true
    wineserver -p >/dev/null 2>&1 || die "wineserver did not start"
    # The first program starts Wine's services, which inherit its streams; started here, they hold no pipe
    # of a test runner open.
    wine cmd.exe /c exit </dev/null >/dev/null 2>&1 || true
}

stop_wine() {
    wineserver -k >/dev/null 2>&1 || true
    wineserver -w >/dev/null 2>&1 || true
    stop_x
}
