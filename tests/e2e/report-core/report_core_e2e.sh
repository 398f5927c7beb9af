#!/usr/bin/env bash
# End-to-end cases of the report core through report-core.exe, the archives
# checked by independent readers (unzip, 7z).
# Usage: report_core_e2e.sh CASE WORK_DIR EMULATOR REPORT_CORE_EXE HOST_WITH_VERSION HOST_WITHOUT_VERSION
set -euo pipefail

case_name=$1 work=$2 emulator=$3 tool=$4 host_versioned=$5 host_plain=$6

fail() { echo "FAIL [$case_name]: $*" >&2; exit 1; }

# Unix path -> the path Wine sees through drive Z:.
winpath() { printf 'Z:%s' "${1//\//\\}"; }
unixpath() { local p=${1#Z:}; printf '%s' "${p//\\//}"; }

rm -rf "$work"
mkdir -p "$work/module" "$work/temp"
module=$work/module temp=$work/temp

run_tool() {
  "$emulator" "$tool" --temp "$(winpath "$temp")" "$@" "$(winpath "$module")" "${host:-Editor.exe}" >"$work/out.txt" 2>"$work/err.txt" \
    || fail "report-core exited with $? ($(cat "$work/err.txt"))"
  tr -d '\r' <"$work/out.txt" >"$work/out.clean"
  archive=$(unixpath "$(awk -F'\t' '$1 == "archive" {print $2}' "$work/out.clean")")
  count=$(awk -F'\t' '$1 == "count" {print $2}' "$work/out.clean")
}

# Archive test by both readers, then its exact list of entries.
check_archive() {
  local zip=$1; shift
  [ -f "$zip" ] || fail "no archive at $zip"
  unzip -tq "$zip" >"$work/unzip-t.txt" 2>&1 || fail "unzip -t: $(cat "$work/unzip-t.txt")"
  7z t "$zip" >"$work/7z-t.txt" 2>&1 || fail "7z t: $(cat "$work/7z-t.txt")"
  local expected actual
  expected=$(printf '%s\n' "$@" | LC_ALL=C sort)
  actual=$(7z l -slt "$zip" | sed -n 's/^Path = //p' | tail -n +2 | LC_ALL=C sort)
  [ "$actual" = "$expected" ] || fail "entries (7z) differ: got [$actual] expected [$expected]"
  actual=$(unzip -Z1 "$zip" | LC_ALL=C sort)
  [ "$actual" = "$expected" ] || fail "entries (unzip) differ: got [$actual] expected [$expected]"
}

# An entry holds exactly the bytes of a file.
check_entry() {
  local zip=$1 entry=$2 file=$3
  unzip -p "$zip" "$(printf '%s' "$entry" | sed 's/[][*?]/[&]/g')" >"$work/entry.bin" || fail "cannot extract $entry"
  cmp -s "$work/entry.bin" "$file" || fail "entry $entry differs from $file"
}

expect_count() { [ "$count" = "$1" ] || fail "count $count, expected $1"; }

# A registry key of this run, removed on exit.
regkey="HKCU\\Software\\FaultpostE2E\\$case_name-$$"
made_default=0
cleanup() {
  "$emulator" reg delete "$regkey" /f >/dev/null 2>&1 || true
  if [ "$made_default" = 1 ]; then
    "$emulator" reg delete 'HKCU\Software\Holmvik\Brenvar' /f >/dev/null 2>&1 || true
  fi
}
trap cleanup EXIT

utf16() { iconv -f UTF-8 -t UTF-16LE; }

case $case_name in
defaults)
  # No configuration: the default key, then CrashLog.txt and Crash.dmp.
  cp "$host_versioned" "$module/Editor.exe"
  printf 'line one\r\nline two\r\n' >"$module/CrashLog.txt"
  head -c 300000 /dev/urandom >"$module/Crash.dmp"
  if ! "$emulator" reg query 'HKCU\Software\Holmvik\Brenvar' >/dev/null 2>&1; then
    made_default=1
    "$emulator" reg add 'HKCU\Software\Holmvik\Brenvar' /v Path /t REG_SZ /d 'C:\Tools' /f >/dev/null
  fi
  run_tool
  expect_count 3
  [ "$archive" = "$temp/Editor v2.0.1.7.zip" ] || fail "archive path $archive"
  check_archive "$archive" Registry.txt CrashLog.txt Crash.dmp
  check_entry "$archive" CrashLog.txt "$module/CrashLog.txt"
  check_entry "$archive" Crash.dmp "$module/Crash.dmp"
  check_entry "$archive" Registry.txt "$temp/Registry.txt"
  printf 'REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\Holmvik\\Brenvar]\r\n' | utf16 >"$work/head.bin"
  cmp -s -n "$(stat -c %s "$work/head.bin")" "$work/head.bin" "$temp/Registry.txt" || fail "Registry.txt does not start with the key"
  # Only the archive and the export are left in the temporary folder.
  [ "$(ls "$temp" | LC_ALL=C sort | tr '\n' '|')" = "Editor v2.0.1.7.zip|Registry.txt|" ] || fail "temp holds $(ls "$temp")"
  ;;

naming)
  # Same names from several folders, letter case, extensions, a missing file,
  # an excluded entry and a file deleted after it was listed.
  cp "$host_versioned" "$module/Editor.exe"
  "$emulator" reg add "$regkey" /v Count /t REG_DWORD /d 10 /f >/dev/null
  n=0
  ini="[FilesToAdd]"
  add_file() {  # folder name content
    mkdir -p "$work/files/$1"
    printf '%s' "$3" >"$work/files/$1/$2"
    n=$((n + 1))
    ini+=$'\r\n'"$(printf 'File%03d' $n)=$(winpath "$work/files/$1/$2"),note $n"
  }
  add_file d1 CrashLog.txt "first log"
  add_file d2 CrashLog.txt "second log"
  add_file d3 CrashLog.txt "third log"
  add_file x a.b.txt "ab one"
  add_file y a.b.txt "ab two"
  add_file r1 README "readme one"
  add_file r2 README "readme two"
  add_file c1 Log.txt "upper"
  add_file c2 log.txt "lower"
  add_file e excluded.txt "excluded"
  n=$((n + 1)); ini+=$'\r\n'"$(printf 'File%03d' $n)=$(winpath "$work/files/none/missing.txt")"
  ini+=$'\r\n[RegistryToAdd]\r\nRegistry001='"$regkey"$'\r\n'
  printf '%s' "$ini" >"$module/Faultpost.ini"
  run_tool --exclude "$(winpath "$work/files/e/excluded.txt")" --add "$(winpath "$work/files/gone/gone.txt")"
  expect_count 10
  check_archive "$archive" Registry001.txt CrashLog.txt 'CrashLog(1).txt' 'CrashLog(2).txt' a.b.txt 'a.b(1).txt' \
    README 'README(1)' Log.txt 'log(1).txt'
  check_entry "$archive" CrashLog.txt "$work/files/d1/CrashLog.txt"
  check_entry "$archive" 'CrashLog(1).txt' "$work/files/d2/CrashLog.txt"
  check_entry "$archive" 'CrashLog(2).txt' "$work/files/d3/CrashLog.txt"
  check_entry "$archive" 'a.b(1).txt' "$work/files/y/a.b.txt"
  check_entry "$archive" 'README(1)' "$work/files/r2/README"
  check_entry "$archive" Log.txt "$work/files/c1/Log.txt"
  check_entry "$archive" 'log(1).txt' "$work/files/c2/log.txt"
  check_entry "$archive" Registry001.txt "$temp/Registry001.txt"
  grep -q "attachment	$(winpath "$work/files/e/excluded.txt" | sed 's/\\/\\\\/g')	1 KB	0	1" "$work/out.clean" \
    || fail "excluded entry not listed as excluded"
  ;;

unicode)
  # Names outside the system code page reach the archive as they are.
  cp "$host_versioned" "$module/Editor.exe"
  mkdir -p "$work/files"
  printf 'gruss' >"$work/files/Grüße.txt"
  printf 'nihon' >"$work/files/日本語.log"
  printf '\xff\xfe' >"$module/Faultpost.ini"
  printf '[FilesToAdd]\r\nFile001=%s\r\nFile002=%s\r\n' "$(winpath "$work/files/Grüße.txt")" \
    "$(winpath "$work/files/日本語.log")" | utf16 >>"$module/Faultpost.ini"
  printf '[RegistryToAdd]\r\nRegistry001=%s\r\n' "$regkey" | utf16 >>"$module/Faultpost.ini"
  "$emulator" reg add "$regkey" /v Name /t REG_SZ /d 'x' /f >/dev/null
  run_tool
  expect_count 3
  check_archive "$archive" Registry001.txt 'Grüße.txt' '日本語.log'
  check_entry "$archive" 'Grüße.txt' "$work/files/Grüße.txt"
  check_entry "$archive" '日本語.log' "$work/files/日本語.log"
  ;;

rotation)
  # A host without version information; every run rotates the one before.
  cp "$host_plain" "$module/Plain.exe"
  "$emulator" reg add "$regkey" /v V /t REG_SZ /d 'one' /f >/dev/null
  printf '[RegistryToAdd]\r\nRegistry001=%s\r\n[FilesToAdd]\r\nFile001=%s\r\n' "$regkey" \
    "$(winpath "$work/files/run.log")" >"$module/Faultpost.ini"
  mkdir -p "$work/files"
  host=Plain.exe
  for run in 1 2 3 4 5; do
    printf 'run %s' "$run" >"$work/files/run.log"
    run_tool
    expect_count 2
  done
  [ "$archive" = "$temp/Plain v0.0.0.0.zip" ] || fail "archive path $archive"
  for gen in "" .001 .002 .003; do
    # 7z takes a name ending in .001 for the first part of a split archive.
    cp "$archive$gen" "$work/generation.zip"
    check_archive "$work/generation.zip" Registry001.txt run.log
  done
  [ ! -e "$archive.004" ] || fail "a fourth generation"
  unzip -p "$archive" run.log | grep -qx 'run 5' || fail "newest archive is not run 5"
  unzip -p "$archive.001" run.log | grep -qx 'run 4' || fail ".001 is not run 4"
  unzip -p "$archive.003" run.log | grep -qx 'run 2' || fail ".003 is not run 2"
  ;;

nothing)
  # Every entry excluded: no archive, the earlier one kept as .001.
  cp "$host_versioned" "$module/Editor.exe"
  mkdir -p "$work/files"
  printf 'x' >"$work/files/only.txt"
  printf '[FilesToAdd]\r\nFile001=%s\r\n[RegistryToAdd]\r\nRegistry001=%s\r\n' "$(winpath "$work/files/only.txt")" \
    "$regkey" >"$module/Faultpost.ini"
  "$emulator" reg add "$regkey" /v V /t REG_SZ /d 'one' /f >/dev/null
  printf 'earlier' >"$temp/Editor v2.0.1.7.zip"
  run_tool --exclude "$(winpath "$work/files/only.txt")" --exclude "$(winpath "$temp/Registry001.txt")"
  expect_count 0
  [ "$archive" = "$temp/Editor v2.0.1.7.zip" ] || fail "archive path $archive"
  [ ! -e "$archive" ] || fail "an archive was written"
  [ "$(cat "$archive.001")" = earlier ] || fail "earlier archive not kept as .001"
  ;;

reimport)
  # Wine's regedit reads an export back to the same key: exported again, it
  # gives the same bytes. (Our files carry no byte-order mark; regedit wants one.)
  # Wine's reg has once failed at random on a shared server; a second try
  # tells that apart from a value it cannot take, and the failure says why.
  reg_add() {
    local try rc
    for try in 1 2; do
      "$emulator" reg add "$@" /f >/dev/null 2>"$work/reg.err" && return 0
      rc=$?
      echo "reg add $* failed (exit $rc, try $try): $(cat "$work/reg.err")" >&2
    done
    fail "reg add $*"
  }
  reg_add "$regkey" /ve /d 'default value'
  reg_add "$regkey" /v Path /d 'C:\Tools "new"'
  reg_add "$regkey" /v Lines /d $'one\r\ntwo'
  reg_add "$regkey" /v Expand /t REG_EXPAND_SZ /d '%TEMP%\x'
  reg_add "$regkey" /v Multi /t REG_MULTI_SZ /d 'one\0two'
  reg_add "$regkey" /v Count /t REG_DWORD /d 10
  reg_add "$regkey" /v Big /t REG_QWORD /d 0x1122334455667788
  reg_add "$regkey" /v Blob /t REG_BINARY /d "$(printf '%02x' $(seq 0 79))"
  reg_add "$regkey\Sub\Deep" /v 'quote"and\slash' /d 'x'
  reg_add "$regkey\Empty"
  "$emulator" "$tool" --export "$regkey" "$(winpath "$work/first.txt")" >/dev/null || fail "first export"
  "$emulator" reg delete "$regkey" /f >/dev/null
  { printf '\xff\xfe'; cat "$work/first.txt"; } >"$work/first.reg"
  "$emulator" regedit /s "$(winpath "$work/first.reg")" || fail "regedit import"
  "$emulator" "$tool" --export "$regkey" "$(winpath "$work/second.txt")" >/dev/null || fail "second export"
  cmp -s "$work/first.txt" "$work/second.txt" || fail "export after import differs: $(diff <(iconv -f UTF-16LE -t UTF-8 "$work/first.txt") <(iconv -f UTF-16LE -t UTF-8 "$work/second.txt"))"
  # The round trip means something only if the tricky lines were there.
  iconv -f UTF-16LE -t UTF-8 "$work/first.txt" >"$work/first.utf8"
  for line in '"Path"="C:\\Tools \"new\""' '"quote\"and\\slash"="x"' '"Expand"=hex(2):25,00,54,00,45,00,4d,00,50,00,25,00,5c,00,78,00,00,00' \
    '"Lines"=hex(1):6f,00,6e,00,65,00,0d,00,0a,00,74,00,77,00,6f,00,00,00' \
    '"Big"=hex(b):88,77,66,55,44,33,22,11' '""="default value"' '  4c,4d,4e,4f'; do
    grep -qxF "$line"$'\r' "$work/first.utf8" || fail "export lacks the line $line"
  done
  ;;

*) fail "unknown case" ;;
esac
echo "PASS [$case_name]"
