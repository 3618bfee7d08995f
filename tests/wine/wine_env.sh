# Sourced with the build's wine folder as $1: the environment of this build's Wine session.
VANTREL_WINE_DIR="$1"
export WINEPREFIX="$VANTREL_WINE_DIR/prefix"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
# The prefix links Desktop/Documents into $HOME, and wineserver leaves its socket folder in $TMPDIR.
export HOME="$VANTREL_WINE_DIR/home"
export TMPDIR="$VANTREL_WINE_DIR/tmp"
export XDG_RUNTIME_DIR="$VANTREL_WINE_DIR/tmp"
if [ -f "$VANTREL_WINE_DIR/state/display" ]; then
    export DISPLAY=":$(cat "$VANTREL_WINE_DIR/state/display")"
fi
unset WAYLAND_DISPLAY
