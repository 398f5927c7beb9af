#!/usr/bin/env bash
# The crash report end to end: Brenvar.exe (the demo host) crashes for real,
# writes its crash log and minidump, fills its registry key and starts
# Faultpost.exe, which gathers the report, builds the archive and shows its
# dialog. Under Xvfb (no one to click) the dialog is saved as a picture and
# then closed; with DEMO_INTERACTIVE=1 on a real display it waits for you.
# Usage: demo.sh BUILD_DIR (run by ./run demo with the Wine environment set up).
set -euo pipefail
BUILD=$(cd "${1:?usage: demo.sh BUILD_DIR}" && pwd)
HERE=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "$HERE/crash_session.sh"

prepare_demo_folder "$BUILD"
SHOTS=$BUILD/screenshots
mkdir -p "$SHOTS"

echo "demo: Brenvar.exe crashes in $DEMO_DIR and starts Faultpost.exe"
if [ "${DEMO_INTERACTIVE:-0}" = 1 ]; then
  crash_and_wait_for_dialog || { echo "demo: the report dialog did not appear" >&2; exit 1; }
  echo "demo: the report dialog is on your display; send or close it there"
  while [ -f "$DEMO_DIR/CrashLog.txt" ]; do sleep 1; done
  echo "demo: the dialog has ended; the gathered files are gone"
  echo "demo: with Restart ticked, Brenvar was started again and says so in a box of its own"
  if [ -t 0 ]; then
    read -r -p "demo: press Enter to end the demo (and close what is still open) " _
  fi
else
  set_wine_decorations N
  trap 'set_wine_decorations restore' EXIT
  if ! crash_and_wait_for_dialog; then
    echo "demo: the report dialog did not appear" >&2
    exit 1
  fi
  screenshot "$SHOTS/demo-report-dialog.png"
  end_report_dialog
  echo "demo: picture of the dialog:  $SHOTS/demo-report-dialog.png"
fi

echo "demo: report archive:         $ARCHIVE"
unzip -l "$ARCHIVE" 2>/dev/null | sed 's/^/        /' || true
echo "demo: crash log and minidump:  $DEMO_DIR/CrashLog.txt, $DEMO_DIR/Crash.dmp (deleted when the dialog ends through its buttons)"
echo "demo: the host's registry key: HKCU\\Software\\Holmvik\\Brenvar (in $WINEPREFIX)"
