#!/usr/bin/env python3
"""Writes the crash-report-like payload of the ZIPu benchmark into a folder:
core.img  ~300 MB memory image of a process holding realistic data (gcore),
          or concatenated system libraries when no core can be taken
crash.log ~2 MB log text
registry.txt ~5 MB registry export, UTF-16 little-endian with BOM
Deterministic apart from the memory image's addresses."""
import glob
import os
import random
import subprocess
import sys

HOLDER = r'''
import os, random, sys
random.seed(20240611)
layers = ["top", "bottom", "inner1", "inner2", "silk_top", "mask_bottom", "drill"]
words = ["via", "pad", "trace", "copper", "clearance", "thermal", "relief", "outline", "keepout", "fiducial",
         "component", "footprint", "netlist", "plane", "split", "stitch", "annular", "ring", "solder", "paste"]
target = int(sys.argv[1]) << 20
nets, texts, blobs = {}, [], []
i = 0
def rss():
    with open("/proc/self/statm") as f:
        return int(f.read().split()[1]) * os.sysconf("SC_PAGE_SIZE")
while rss() < target:
    for _ in range(2000):
        nets["NET%06d" % i] = {
            "layer": random.choice(layers),
            "points": [(random.randint(0, 10**6), random.randint(0, 10**6)) for _ in range(random.randint(2, 12))],
            "width": round(random.uniform(0.05, 2.0), 4),
            "tags": random.sample(words, 3),
        }
        i += 1
    texts.append("\n".join(" ".join(random.choice(words) for _ in range(10)) for _ in range(200)))
    if i % 40000 == 0:
        blobs.append(os.urandom(1 << 20))
print(os.getpid(), flush=True)
sys.stdin.read()
'''


def memory_image(path, size_mb=290):
    holder = subprocess.Popen([sys.executable, "-c", HOLDER, str(size_mb)], stdin=subprocess.PIPE,
                              stdout=subprocess.PIPE, text=True)
    try:
        pid = int(holder.stdout.readline())
        prefix = path + ".gcore"
        done = subprocess.run(["gcore", "-o", prefix, str(pid)], stdout=subprocess.DEVNULL,
                              stderr=subprocess.DEVNULL).returncode == 0
        core = "%s.%d" % (prefix, pid)
        if done and os.path.exists(core):
            os.replace(core, path)
            return "gcore of a python3 process"
    finally:
        holder.stdin.close()
        holder.wait()
    # No core (gdb missing or tracing not allowed): real binaries instead.
    with open(path, "wb") as out:
        total = 0
        for lib in sorted(glob.glob("/usr/lib/x86_64-linux-gnu/**/*.so*", recursive=True)):
            if total >= 300 << 20 or not os.path.isfile(lib):
                continue
            with open(lib, "rb") as f:
                data = f.read()
            out.write(data)
            total += len(data)
    return "concatenated system libraries"


def crash_log(path, size=2 << 20):
    rnd = random.Random(7)
    modules = ["Brenvar.exe", "Tessaline.dll", "Vantorel.dll", "ntdll.dll", "KERNELBASE.dll", "ucrtbase.dll"]
    events = ["layer cache rebuilt", "net merge started", "net merge finished", "drill table loaded",
              "autosave written", "pipe connected", "render frame", "undo stack trimmed", "access violation"]
    lines, total, t = [], 0, 0
    while total < size:
        t += rnd.randint(1, 900)
        line = "2024-06-11 %02d:%02d:%02d.%03d [%5d] %-5s %s: %s at 0x%016X (%s+0x%X)\r\n" % (
            (t // 3600000) % 24, (t // 60000) % 60, (t // 1000) % 60, t % 1000, rnd.randint(1000, 9999),
            rnd.choice(["INFO", "INFO", "INFO", "WARN", "ERROR"]), rnd.choice(modules), rnd.choice(events),
            rnd.getrandbits(48), rnd.choice(modules), rnd.getrandbits(20))
        lines.append(line)
        total += len(line)
    with open(path, "w", newline="") as f:
        f.write("".join(lines)[:size])


def registry_export(path, size=5 << 20):
    rnd = random.Random(11)
    parts = ["REGEDIT4\r\n\r\n"]
    total, k = 0, 0
    while total < size // 2:
        key = "[HKEY_CURRENT_USER\\Software\\Brenvar\\CAM\\Jobs\\Job%05d]\r\n" % k
        values = [key]
        values.append('"Name"="Board %05d rev %s"\r\n' % (k, rnd.choice("ABCDE")))
        values.append('"Layers"=dword:%08x\r\n' % rnd.randint(2, 32))
        values.append('"LastPath"="C:\\\\Users\\\\cam\\\\Documents\\\\Jobs\\\\%05d\\\\board.odb"\r\n' % k)
        blob = ",".join("%02x" % rnd.getrandbits(8) for _ in range(rnd.randint(8, 48)))
        values.append('"Settings"=hex:%s\r\n\r\n' % blob)
        text = "".join(values)
        parts.append(text)
        total += len(text)
        k += 1
    with open(path, "wb") as f:
        f.write(b"\xff\xfe" + "".join(parts).encode("utf-16-le"))


def main():
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    how = memory_image(os.path.join(folder, "core.img"))
    crash_log(os.path.join(folder, "crash.log"))
    registry_export(os.path.join(folder, "registry.txt"))
    print("payload: memory image from " + how)


if __name__ == "__main__":
    main()
