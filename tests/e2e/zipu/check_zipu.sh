#!/usr/bin/env bash
# Archives made by ZIPu.dll (through zipu_pack and PackFolder) checked by
# independent readers: unzip and 7z must test them clean, list exactly the
# expected entries and extract exactly the source bytes.
# Usage: check_zipu.sh CASE WINE ZIPU_PACK PACK_FOLDER_RUN WORK_DIR
set -euo pipefail
case_name=$1 wine=$2 zipu_pack=$3 pack_folder_run=$4 work_root=$5
work=$work_root/$case_name
rm -rf "$work"
mkdir -p "$work"
cd "$work"

fail() { echo "FAIL [$case_name]: $*" >&2; exit 1; }
# Wine maps Z: to the Linux root.
winpath() { printf 'Z:%s' "${1//\//\\}"; }
pack() { "$wine" "$zipu_pack" "$@" </dev/null; }

# Entry names as unzip and as 7z see them, one per line, sorted; 7z shows
# folders without their trailing slash, so that is dropped on both sides.
names_unzip() { unzip -Z1 "$1" | sed 's|/$||' | LC_ALL=C sort; }
names_7z() { 7z l -slt -ba "$1" | sed -n 's/^Path = //p' | sed 's|/$||' | LC_ALL=C sort; }

# check ARCHIVE SOURCE_DIR EXPECTED_NAME...: tests, lists and extracts with both readers.
check() {
    local zip=$1 src=$2; shift 2
    local expected
    expected=$(printf '%s\n' "$@" | sed 's|/$||' | LC_ALL=C sort)
    unzip -tq "$zip" >unzip-test.log 2>&1 || { cat unzip-test.log >&2; fail "unzip -t $zip"; }
    7z t "$zip" >7z-test.log 2>&1 || { cat 7z-test.log >&2; fail "7z t $zip"; }
    grep -q '^Everything is Ok' 7z-test.log || fail "7z t $zip did not report Ok"
    [ "$(names_unzip "$zip")" = "$expected" ] || { names_unzip "$zip" >&2; fail "unzip lists other entries in $zip"; }
    [ "$(names_7z "$zip")" = "$expected" ] || { names_7z "$zip" >&2; fail "7z lists other entries in $zip"; }
    rm -rf x-unzip x-7z
    unzip -q "$zip" -d x-unzip || fail "unzip extract $zip"
    7z x -y -ox-7z "$zip" >/dev/null || fail "7z extract $zip"
    local name
    for name in "$@"; do
        if [[ $name == */ ]]; then
            [ -d "x-unzip/$name" ] && [ -d "x-7z/$name" ] || fail "folder $name not extracted"
        else
            local from=$src/$name
            [ -f "$from" ] || from=$(find "$src" -name "$(basename "$name")" -type f | head -1)
            cmp -s "$from" "x-unzip/$name" || fail "unzip extracts other bytes for $name"
            cmp -s "$from" "x-7z/$name" || fail "7z extracts other bytes for $name"
        fi
    done
}

# Byte 7 of the first local header holds bit 11 of the flags: UTF-8 names.
first_entry_utf8_flag() { [ $(( $(od -An -tu1 -j7 -N1 "$1") & 8 )) -eq 8 ]; }

make_tree() {
    mkdir -p "$1/sub/empty"
    printf 'log line\r\n%.0s' $(seq 200) >"$1/CrashLog.txt"
    head -c 70000 /dev/urandom >"$1/Crash.dmp"
    printf 'REGEDIT4\r\n' >"$1/Registry.txt"
    printf 'inner' >"$1/sub/inner.log"
}

case $case_name in
pack_folder_three_files)
    # The report program's own call sequence: three staged files, three root entries.
    mkdir src
    printf 'first' >src/CrashLog.txt
    printf 'second' >"src/CrashLog(1).txt"
    head -c 5000 /dev/urandom >src/Crash.dmp
    "$wine" "$pack_folder_run" "$(winpath "$work/report v1.2.3.4.zip")" "$(winpath "$work/src")" </dev/null ||
        fail "PackFolder reported failure"
    check "report v1.2.3.4.zip" src CrashLog.txt "CrashLog(1).txt" Crash.dmp
    ;;
names_kept)
    mkdir src
    for n in "a.b.c.txt" "README" "x(1).y(2).log" "name with spaces.txt" "...dots" "trailing.dot.tar.gz"; do
        printf '%s' "$n" >"src/$n"
    done
    pack "$(winpath "$work/n.zip")" "$(winpath "$work/src")" >/dev/null || fail "pack"
    check n.zip src "a.b.c.txt" README "x(1).y(2).log" "name with spaces.txt" "...dots" "trailing.dot.tar.gz"
    ;;
second_packing)
    mkdir one two
    printf '1' >one/one.txt
    printf '2' >two/two.txt
    pack "$(winpath "$work/one.zip")" "$(winpath "$work/one")" "$(winpath "$work/two.zip")" "$(winpath "$work/two")" \
        >/dev/null || fail "pack"
    check one.zip one one.txt
    check two.zip two two.txt
    ;;
switches)
    make_tree src
    s=$(winpath "$work/src")
    pack -r 1 -d 1 -p 1 "$(winpath "$work/all.zip")" "$s" >/dev/null || fail "pack all"
    check all.zip src Crash.dmp CrashLog.txt Registry.txt sub/ sub/inner.log sub/empty/
    pack -r 1 -d 0 -p 1 "$(winpath "$work/nodirs.zip")" "$s" >/dev/null || fail "pack nodirs"
    check nodirs.zip src Crash.dmp CrashLog.txt Registry.txt sub/inner.log
    pack -r 1 -d 0 -p 0 "$(winpath "$work/nopaths.zip")" "$s" >/dev/null || fail "pack nopaths"
    check nopaths.zip src Crash.dmp CrashLog.txt Registry.txt inner.log
    pack -r 0 -d 1 -p 1 "$(winpath "$work/flat.zip")" "$s" >/dev/null || fail "pack flat"
    check flat.zip src Crash.dmp CrashLog.txt Registry.txt
    ;;
specs)
    make_tree src
    printf 'x' >src/abc.log
    printf 'x' >src/ac.log
    s=$(winpath "$work/src")
    pack -d 0 -s '*.txt' "$(winpath "$work/txt.zip")" "$s" >/dev/null || fail "pack txt"
    check txt.zip src CrashLog.txt Registry.txt
    pack -d 0 -s 'a?c.log' -s '*.DMP' "$(winpath "$work/two.zip")" "$s" >/dev/null || fail "pack two specs"
    check two.zip src abc.log Crash.dmp
    pack -d 0 -s 'sub/*.log' "$(winpath "$work/sub.zip")" "$s" >/dev/null || fail "pack sub"
    check sub.zip src sub/inner.log
    ;;
utf8_names)
    # Folder and file names outside any single-byte code page.
    folder="Φάκελος_数据"
    mkdir -p "$folder/über"
    printf 'unicode' >"$folder/Σύνοψη 日本語.txt"
    printf 'more' >"$folder/über/Ωmega.log"
    pack "$(winpath "$work/$folder.zip")" "$(winpath "$work/$folder")" >/dev/null || fail "pack"
    check "$folder.zip" "$folder" "Σύνοψη 日本語.txt" über/ über/Ωmega.log
    first_entry_utf8_flag "$folder.zip" || fail "UTF-8 flag not set"
    # The report program's path: PackFolder converts to UTF-8 itself.
    "$wine" "$pack_folder_run" "$(winpath "$work/$folder-2.zip")" "$(winpath "$work/$folder")" </dev/null ||
        fail "PackFolder reported failure"
    check "$folder-2.zip" "$folder" "Σύνοψη 日本語.txt" über/ über/Ωmega.log
    ;;
missing_settings)
    make_tree src
    mkdir out
    s=$(winpath "$work/src")
    rc=0; pack - "$s" >/dev/null || rc=$?
    [ $rc -eq 2 ] || fail "no archive path gave $rc, not 2"
    rc=0; pack "$(winpath "$work/out/x.zip")" - >/dev/null || rc=$?
    [ $rc -eq 2 ] || fail "no source folder gave $rc, not 2"
    rc=0; pack "$(winpath "$work/out/x.zip")" "$(winpath "$work/missing")" >/dev/null || rc=$?
    [ $rc -eq 3 ] || fail "missing source folder gave $rc, not 3"
    rc=0; pack -s '*.none' "$(winpath "$work/out/x.zip")" "$s" >/dev/null || rc=$?
    [ $rc -eq 4 ] || fail "nothing selected gave $rc, not 4"
    [ -z "$(ls -A out)" ] || fail "something was written: $(ls -A out)"
    # PackFolder without a source folder fails too, writing nothing.
    rc=0; "$wine" "$pack_folder_run" "$(winpath "$work/out/y.zip")" "$(winpath "$work/missing")" </dev/null || rc=$?
    [ $rc -eq 1 ] || fail "PackFolder on a missing folder gave $rc, not 1"
    [ -z "$(ls -A out)" ] || fail "something was written: $(ls -A out)"
    ;;
threads_identical)
    make_tree src
    head -c 3000000 /dev/urandom >src/sub/noise.bin
    seq 1 400000 >src/sub/numbers.txt
    for i in $(seq 1 40); do printf 'small %d\n' "$i" >"src/sub/small$i.txt"; done
    names=(Crash.dmp CrashLog.txt Registry.txt sub/ sub/inner.log sub/noise.bin sub/numbers.txt sub/empty/)
    for i in $(seq 1 40); do names+=("sub/small$i.txt"); done
    for t in 1 2 4; do
        pack -t $t "$(winpath "$work/t$t.zip")" "$(winpath "$work/src")" >/dev/null || fail "pack -t $t"
        check "t$t.zip" src "${names[@]}"
    done
    cmp t1.zip t2.zip || fail "2 threads differ from 1"
    cmp t1.zip t4.zip || fail "4 threads differ from 1"
    ;;
chunk_edges)
    # Default chunk size 1 MiB: exactly one chunk, one byte more, and empty.
    mkdir src
    head -c 1048576 /dev/urandom >src/one_chunk.bin
    seq 1 200000 >numbers.txt
    head -c 1048577 numbers.txt >src/chunk_plus_one.txt
    : >src/empty.txt
    for t in 1 4; do
        pack -t $t "$(winpath "$work/c$t.zip")" "$(winpath "$work/src")" >/dev/null || fail "pack -t $t"
        check "c$t.zip" src chunk_plus_one.txt empty.txt one_chunk.bin
    done
    cmp c1.zip c4.zip || fail "threads changed the archive"
    ;;
larger_than_4gib)
    # Sparse on the Linux side: 4 GiB of zeros, then a little noise, so the
    # CRC covers real bytes past the 4 GiB mark.
    mkdir src
    truncate -s 4G src/huge.bin
    head -c 4097 /dev/urandom >>src/huge.bin
    printf 'small' >src/small.txt
    start=$(date +%s)
    pack "$(winpath "$work/huge.zip")" "$(winpath "$work/src")" || fail "pack"
    echo "packed in $(( $(date +%s) - start )) s"
    unzip -tq huge.zip || fail "unzip -t"
    7z t huge.zip | grep -q '^Everything is Ok' || fail "7z t"
    [ "$(names_unzip huge.zip)" = "$(printf 'huge.bin\nsmall.txt')" ] || fail "entries"
    size=$(7z l -slt -ba huge.zip | awk '/^Path = huge.bin/{f=1} f&&/^Size = /{print $3; exit}')
    [ "$size" = "$(stat -c %s src/huge.bin)" ] || fail "7z lists size $size"
    unzip -p huge.zip small.txt | cmp -s - src/small.txt || fail "small.txt after the huge entry"
    echo "checked in $(( $(date +%s) - start )) s"
    ;;
many_entries)
    # 65,537 entries need the ZIP64 end records.
    mkdir src
    (cd src && seq -f 'f%05g.txt' 1 65537 | xargs touch)
    printf 'last' >src/f65537.txt
    start=$(date +%s)
    pack -d 0 "$(winpath "$work/many.zip")" "$(winpath "$work/src")" >/dev/null || fail "pack"
    echo "packed in $(( $(date +%s) - start )) s"
    unzip -tq many.zip >/dev/null || fail "unzip -t"
    7z t many.zip | grep -q '^Everything is Ok' || fail "7z t"
    [ "$(unzip -Z1 many.zip | wc -l)" -eq 65537 ] || fail "unzip does not list 65537 entries"
    [ "$(7z l -slt -ba many.zip | grep -c '^Path = ')" -eq 65537 ] || fail "7z does not list 65537 entries"
    tail -c 98 many.zip | od -An -tx1 | tr -d ' \n' | grep -q '^504b0606' || fail "no ZIP64 end record"
    [ "$(unzip -p many.zip f65537.txt)" = last ] || fail "last entry content"
    ;;
*)
    fail "unknown case"
    ;;
esac
echo "ok [$case_name]"
