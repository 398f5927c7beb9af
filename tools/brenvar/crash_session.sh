# Shared by demo.sh and screenshots.sh (sourced): runs Brenvar.exe /crash in a
# folder of its own and waits for Faultpost's dialog. Expects the Wine
# environment of ./run (WINEPREFIX, a running wineserver, DISPLAY).

# prepare_demo_folder BUILD_DIR -> sets DEMO_DIR, TEMP_DIR, ARCHIVE
prepare_demo_folder() {
  local build=$1
  DEMO_DIR=$build/demo/brenvar
  rm -rf "$DEMO_DIR"
  mkdir -p "$DEMO_DIR"
  cp "$build/bin/Brenvar.exe" "$build/bin/Faultpost.exe" "$build/bin/ZIPu.dll" "$DEMO_DIR/"
  TEMP_DIR=$(winepath -u "$(wine cmd /c echo %TEMP% 2>/dev/null | tr -d '\r')")
  ARCHIVE="$TEMP_DIR/Brenvar v5.2.0.14.zip"
  rm -f "$ARCHIVE"
}

# Wine draws the window captions itself when no window manager runs (Xvfb).
# set_wine_decorations N|restore
WINE_X11_KEY='HKCU\Software\Wine\X11 Driver'
set_wine_decorations() {
  if [ "$1" = restore ]; then
    if [ -n "${SAVED_DECORATED:-}" ]; then
      wine reg add "$WINE_X11_KEY" /v Decorated /d "$SAVED_DECORATED" /f >/dev/null 2>&1 || true
    else
      wine reg delete "$WINE_X11_KEY" /v Decorated /f >/dev/null 2>&1 || true
    fi
    return
  fi
  SAVED_DECORATED=$(wine reg query "$WINE_X11_KEY" /v Decorated 2>/dev/null | tr -d '\r' | awk '/Decorated/ {print $3}' || true)
  wine reg add "$WINE_X11_KEY" /v Decorated /d "$1" /f >/dev/null 2>&1 || true
}

# crash_and_wait_for_dialog: the host crashes; true once the dialog is up
# (the archive is made just before it shows).
crash_and_wait_for_dialog() {
  (cd "$DEMO_DIR" && wine Brenvar.exe /crash >/dev/null 2>&1) || true
  local i
  for i in $(seq 240); do
    [ -f "$ARCHIVE" ] && { sleep 2; return 0; }
    sleep 0.25
  done
  return 1
}

# end_report_dialog: ends the demo's Faultpost.exe (it has no close box).
end_report_dialog() {
  wine taskkill /F /IM Faultpost.exe >/dev/null 2>&1 || true
  sleep 1
}

# screenshot FILE: the screen, trimmed to the windows on it.
screenshot() {
  import -window root -display "$DISPLAY" "$1.full.png"
  convert "$1.full.png" -trim +repage "$1"
  rm -f "$1.full.png"
}
