#!/usr/bin/env bash
# Pictures of Faultpost's report dialog for the demo host, with the prefix's
# visual style and with the classic look, and of its details dialog showing
# the crash log as text and the minidump in hexadecimal, into
# BUILD_DIR/screenshots/.
# Usage: ./run screenshots, or screenshots.sh BUILD_DIR inside the Wine
# environment of ./run.
set -euo pipefail
BUILD=$(cd "${1:?usage: screenshots.sh BUILD_DIR}" && pwd)
HERE=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "$HERE/crash_session.sh"

SHOTS=$BUILD/screenshots
mkdir -p "$SHOTS"
THEME_KEY='HKCU\Software\Microsoft\Windows\CurrentVersion\ThemeManager'
SAVED_THEME=$(wine reg query "$THEME_KEY" /v ThemeActive 2>/dev/null | tr -d '\r' | awk '/ThemeActive/ {print $3}' || true)
restore() {
  if [ -n "$SAVED_THEME" ]; then
    wine reg add "$THEME_KEY" /v ThemeActive /d "$SAVED_THEME" /f >/dev/null 2>&1 || true
  else
    wine reg delete "$THEME_KEY" /v ThemeActive /f >/dev/null 2>&1 || true
  fi
  set_wine_decorations restore
}
set_wine_decorations N
trap restore EXIT

# picture NAME THEME_ACTIVE [ROW text|hex]: with a row, the details dialog
# shows that row's file in that view.
picture() {
  wine reg add "$THEME_KEY" /v ThemeActive /d "$2" /f >/dev/null 2>&1
  prepare_demo_folder "$BUILD"
  crash_and_wait_for_dialog || { echo "screenshots: the report dialog did not appear" >&2; exit 1; }
  if [ $# -gt 2 ]; then
    wine "$BUILD/bin/open_details.exe" "$3" "$4" || { echo "screenshots: no details dialog" >&2; exit 1; }
    sleep 1
  fi
  screenshot "$SHOTS/$1"
  end_report_dialog
  echo "screenshots: $SHOTS/$1"
}

picture report-dialog.png 1
picture report-dialog-classic.png 0
picture details-text.png 1 1 text
picture details-hex.png 1 2 hex
