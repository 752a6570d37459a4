#!/usr/bin/env python3
"""Vantle's benchmark: Sync, Backup and Zip Backup runs of vantle-cli side by side with the
peer tools on deterministic corpora. Run by hand (as root for the loop-mounted work area):

    bench/run [--build build-release] [--rounds 3] [--only sync,backup,zip,window,large,trust]
              [--before OTHER-BUILD] [--no-7z]

It prints one table: wall time, CPU time, peak memory and archive size, each with its ratio
to the peer measured in the same run. The trust case (not run by default) sets a dry run and a
check of the result beside the real run of the same task over the 20,000 small files. --before
adds the Zip Backup runs of another build's vantle-cli (an earlier commit), measured in the same
rounds; --no-7z leaves the slowest peer out of the Zip cases.
"""
import argparse
import os
import random
import shutil
import statistics
import subprocess
import sys
import time
from pathlib import Path

WORDS = ("backup folder file sync target source archive task device stick drive letter copy "
         "newer older time date zip password entry record header log schedule minute hour day "
         "week month the a of and to in is for on with as by at from that this it be are was "
         "alpha beta gamma delta kappa lambda omega sigma theta".split())


def text_block(rng, size):
    out = []
    n = 0
    while n < size:
        line = " ".join(rng.choice(WORDS) for _ in range(rng.randint(4, 14)))
        line += " %d\n" % rng.randint(0, 10**6)
        out.append(line)
        n += len(line)
    return "".join(out).encode()[:size]


def make_small(root, rng):
    """20,000 small files in 400 folders."""
    pool = text_block(rng, 4 << 20)
    for d in range(400):
        folder = root / ("dir%03d" % d)
        folder.mkdir(parents=True)
        for f in range(50):
            size = rng.randint(200, 8000)
            start = rng.randint(0, len(pool) - size)
            (folder / ("file%02d.txt" % f)).write_bytes(pool[start:start + size])


def make_large(root, rng):
    """200,000 small files in 2,000 folders."""
    pool = text_block(rng, 4 << 20)
    for d in range(2000):
        folder = root / ("dir%04d" % d)
        folder.mkdir(parents=True)
        for f in range(100):
            size = rng.randint(100, 3000)
            start = rng.randint(0, len(pool) - size)
            (folder / ("file%03d.txt" % f)).write_bytes(pool[start:start + size])


def make_big(root, rng):
    """Eight files of 128 MiB: four of text, four of random bytes."""
    root.mkdir(parents=True)
    pool = text_block(rng, 8 << 20)
    chunk = 64 << 10
    for i in range(4):
        with open(root / ("text%d.txt" % i), "wb") as f:
            for _ in range((128 << 20) // chunk):
                start = rng.randrange(0, len(pool) - chunk)
                f.write(pool[start:start + chunk])
    for i in range(4):
        with open(root / ("random%d.bin" % i), "wb") as f:
            for _ in range(128):
                f.write(rng.randbytes(1 << 20))


def make_mixed(root, rng):
    """About 1 GiB: nested folders of text files of many sizes and some random binaries."""
    pool = text_block(rng, 8 << 20)
    total = 0
    n = 0
    while total < (1 << 30):
        folder = root / ("a%02d" % (n % 16)) / ("b%02d" % (n % 7))
        folder.mkdir(parents=True, exist_ok=True)
        if n % 10 == 9:
            size = rng.randint(1 << 20, 16 << 20)
            (folder / ("blob%05d.bin" % n)).write_bytes(rng.randbytes(size))
        else:
            size = int(rng.paretovariate(1.2) * 20000) % (24 << 20)
            parts = []
            left = size
            while left > 0:
                piece = min(left, 1 << 20)
                start = rng.randint(0, len(pool) - piece)
                parts.append(pool[start:start + piece])
                left -= piece
            (folder / ("doc%05d.txt" % n)).write_bytes(b"".join(parts))
        total += size
        n += 1


def windows_path(path):
    return "C:" + str(path).replace("/", "\\")


def write_task(program, name, mode, source, target, password=""):
    """A manual Local task with include subfolders on: mode 0 Sync, 1 Backup, 2 Zip Backup."""
    lines = ["0%d 1/1/2026 00:00:01" % mode, windows_path(source), windows_path(target), "-1", "-1",
             "0", "0", "0"]
    if mode != 0:
        lines[7] = str(len(lines))
        lines += ["2", password]
    (program / "Task").mkdir(parents=True, exist_ok=True)
    (program / "Log").mkdir(parents=True, exist_ok=True)
    (program / "Task" / (name + ".tsk")).write_bytes(("\r\n".join(lines) + "\r\n").encode())
    log = program / "Log" / (name + ".log")
    header = [windows_path(log), "build time : 1/1/2026", "Last operate time : 1/1/2026",
              "Last automatic operate time : 1/1/2026", "0"]
    log.write_bytes(("\r\n".join(header) + "\r\n").encode())


def measure(cmd, cwd=None):
    """Runs a command under /usr/bin/time; returns wall s, CPU s, peak KiB.

    The data that earlier commands left to write goes to the disk first, so that no command
    pays for the write-back of the one before it."""
    os.sync()
    fmt = "%e %U %S %M"
    proc = subprocess.run(["/usr/bin/time", "-f", fmt, "-o", "/dev/stderr"] + cmd, cwd=cwd,
                          stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    if proc.returncode != 0:
        sys.exit("failed (%d): %s\n%s" % (proc.returncode, " ".join(cmd), proc.stderr))
    wall, user, system, peak = proc.stderr.strip().splitlines()[-1].split()
    return float(wall), float(user) + float(system), int(peak)


def drop_caches_warm(path):
    # Warm cache runs: read the corpus once so every tool starts alike.
    subprocess.run(["tar", "cf", "/dev/null", str(path)], check=False)


class Table:
    def __init__(self):
        self.rows = []

    def add(self, case, tool, runs, size=None):
        wall = statistics.median(r[0] for r in runs)
        cpu = statistics.median(r[1] for r in runs)
        peak = max(r[2] for r in runs)
        self.rows.append((case, tool, wall, cpu, peak, size))

    def show(self):
        print()
        print("| case | tool | wall s | CPU s | peak MiB | size MiB | wall vs peer | size vs peer |")
        print("|---|---|---|---|---|---|---|---|")
        peers = {}
        for case, tool, wall, cpu, peak, size in self.rows:
            if not tool.startswith("vantle"):
                peers.setdefault(case, (wall, size))
        for case, tool, wall, cpu, peak, size in self.rows:
            peer = peers.get(case)
            ratio = "%.2f" % (wall / peer[0]) if tool.startswith("vantle") and peer and peer[0] else ""
            sratio = ("%.3f" % (size / peer[1]) if tool.startswith("vantle") and peer and peer[1]
                      and size else "")
            print("| %s | %s | %.2f | %.2f | %.0f | %s | %s | %s |" % (
                case, tool, wall, cpu, peak / 1024.0, "%.1f" % (size / 1048576.0) if size else "",
                ratio, sratio))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", default=str(Path(__file__).resolve().parent.parent / "build-release"))
    parser.add_argument("--work", default="/var/tmp/vantle-bench")
    parser.add_argument("--rounds", type=int, default=3)
    parser.add_argument("--before", help="a build folder of an earlier Vantle, for the Zip cases")
    parser.add_argument("--no-7z", dest="seven_zip", action="store_false")
    parser.add_argument("--only", default="sync,backup,zip,window,large")
    args = parser.parse_args()
    cli = Path(args.build) / "bin" / "vantle-cli"
    if not cli.exists():
        sys.exit("no %s: build first (scripts/run or cmake --build)" % cli)
    work = Path(args.work)
    corpus = work / "corpus"
    out = work / "out"
    out.mkdir(parents=True, exist_ok=True)
    if not (corpus / ".done").exists():
        shutil.rmtree(corpus, ignore_errors=True)
        started = time.time()
        make_small(corpus / "small", random.Random(1))
        make_big(corpus / "big", random.Random(2))
        make_mixed(corpus / "mixed", random.Random(3))
        (corpus / ".done").write_text("ok")
        print("corpora made in %.0f s" % (time.time() - started))
    only = set(args.only.split(","))
    if "large" in only and not (corpus / ".large-done").exists():
        shutil.rmtree(corpus / "large", ignore_errors=True)
        started = time.time()
        make_large(corpus / "large", random.Random(4))
        (corpus / ".large-done").write_text("ok")
        print("200,000-file corpus made in %.0f s" % (time.time() - started))
    table = Table()
    stamp = str(int(time.time()))
    program = out / ("program-" + stamp)

    made = []

    def fresh(name):
        path = out / ("%s-%s" % (name, stamp))
        path.mkdir(parents=True)
        made.append(path)
        return path

    def clean_up():
        # Outputs go as soon as they are measured, so the work area does not fill up.
        while made:
            shutil.rmtree(made.pop(), ignore_errors=True)

    if "sync" in only:
        src = corpus / "small"
        drop_caches_warm(src)
        runs_cp, runs_rsync, runs_first, runs_idle, runs_rsync_idle = [], [], [], [], []
        for r in range(args.rounds):
            # Each tool's copies go before the next tool runs: every tool then writes into
            # memory that the one before it gave back, and none pays for the other's pages.
            target = fresh("cp%d" % r)
            runs_cp.append(measure(["cp", "-r", "--preserve=timestamps", str(src) + "/.", str(target)]))
            clean_up()
            target = fresh("rsync%d" % r)
            runs_rsync.append(measure(["rsync", "-a", str(src) + "/", str(target) + "/"]))
            runs_rsync_idle.append(measure(["sh", "-c", 'rsync -a -u "$0/" "$1/" && rsync -a -u "$1/" "$0/"',
                                            str(src), str(target)]))
            clean_up()
            target = fresh("vsync%d" % r)
            write_task(program, "sync%d" % r, 0, src, target)
            runs_first.append(measure([str(cli), "--program-folder", str(program), "run", "sync%d" % r]))
            runs_idle.append(measure([str(cli), "--program-folder", str(program), "run", "sync%d" % r]))
            clean_up()
        table.add("sync first copy, 20,000 files", "cp -r --preserve=timestamps", runs_cp)
        table.add("sync first copy, 20,000 files", "rsync -a", runs_rsync)
        table.add("sync first copy, 20,000 files", "vantle Sync", runs_first)
        table.add("sync nothing to do, 20,000 files", "rsync -a -u both ways", runs_rsync_idle)
        table.add("sync nothing to do, 20,000 files", "vantle Sync", runs_idle)

    if "backup" in only:
        src = corpus / "mixed"
        drop_caches_warm(src)
        runs_cp, runs_backup = [], []
        for r in range(args.rounds):
            target = fresh("bcp%d" % r)
            runs_cp.append(measure(["cp", "-r", "--preserve=timestamps", str(src) + "/.", str(target)]))
            clean_up()
            target = fresh("vbackup%d" % r)
            write_task(program, "backup%d" % r, 1, src, target)
            runs_backup.append(measure([str(cli), "--program-folder", str(program), "run", "backup%d" % r]))
            clean_up()
        table.add("backup, mixed 1 GiB", "cp -r --preserve=timestamps", runs_cp)
        table.add("backup, mixed 1 GiB", "vantle Backup", runs_backup)

    if "zip" in only:
        for corpus_name in ("small", "big", "mixed"):
            src = corpus / corpus_name
            # The peers archive the same paths under the same names as Vantle's entries (the
            # absolute path without its leading slash), so that sizes compare the compression
            # and not the names: at 20,000 entries the corpus's folder in every name is 4%.
            named = str(src.resolve().relative_to("/"))
            drop_caches_warm(src)
            for password in ("", "secret"):
                label = "zip %s%s" % (corpus_name, " with password" if password else "")
                results = {"zip -r -6": [], "7z a -tzip": [], "vantle Zip Backup": [], "vantle Zip Backup (before)": []}
                sizes = {}
                for r in range(args.rounds):
                    target = fresh("zip-%s-%d-%s" % (corpus_name, r, "pw" if password else "plain"))
                    archive = target / "peer.zip"
                    cmd = ["zip", "-r", "-6", "-q"] + (["-P", password] if password else []) + [str(archive), named]
                    results["zip -r -6"].append(measure(cmd, cwd="/"))
                    sizes["zip -r -6"] = archive.stat().st_size
                    archive.unlink()
                    if args.seven_zip:
                        archive = target / "peer7.zip"
                        cmd = ["7z", "a", "-tzip", "-bd", "-mmt=2"] + (["-p" + password] if password else []) + [
                            str(archive), named]
                        results["7z a -tzip"].append(measure(cmd, cwd="/"))
                        sizes["7z a -tzip"] = archive.stat().st_size
                        archive.unlink()
                    name = "zip-%s-%d-%s" % (corpus_name, r, "pw" if password else "plain")
                    write_task(program, name, 2, src, target, password)
                    results["vantle Zip Backup"].append(
                        measure([str(cli), "--program-folder", str(program), "run", name]))
                    archives = [p for p in target.glob("*.zip") if p.name not in ("peer.zip", "peer7.zip")]
                    sizes["vantle Zip Backup"] = archives[0].stat().st_size if archives else 0
                    clean_up()
                    if args.before:
                        target = fresh("zip-before-%s-%d-%s" % (corpus_name, r, "pw" if password else "plain"))
                        write_task(program, "before-" + name, 2, src, target, password)
                        results["vantle Zip Backup (before)"].append(measure(
                            [str(Path(args.before) / "bin" / "vantle-cli"), "--program-folder", str(program), "run",
                             "before-" + name]))
                        archives = list(target.glob("*.zip"))
                        sizes["vantle Zip Backup (before)"] = archives[0].stat().st_size if archives else 0
                        clean_up()
                for tool in results:
                    if results[tool]:
                        table.add(label, tool, results[tool], sizes[tool])
    if "window" in only:
        # The run window against the silent run of the same task: first copy, nothing to do,
        # Zip Backup, each over the 20,000 small files.
        window = Path(args.build) / "bin" / "vantle-window-run"
        if not window.exists():
            sys.exit("no %s: bench/run builds it" % window)
        src = corpus / "small"
        drop_caches_warm(src)
        runs = {key: [] for key in ("silent first", "window first", "silent idle", "window idle",
                                    "silent zip", "window zip")}
        for r in range(args.rounds):
            for how, tool in (("silent", [str(cli), "--program-folder", str(program), "run"]),
                              ("window", [str(window), str(program)])):
                name = "w%s%d" % (how, r)
                write_task(program, name, 0, src, fresh(name))
                runs[how + " first"].append(measure(tool + [name]))
                runs[how + " idle"].append(measure(tool + [name]))
                clean_up()
                name = "wz%s%d" % (how, r)
                write_task(program, name, 2, src, fresh(name))
                runs[how + " zip"].append(measure(tool + [name]))
                clean_up()
        for case, key in (("sync first copy, 20,000 files", "first"), ("sync nothing to do, 20,000 files", "idle"),
                          ("zip small, 20,000 files", "zip")):
            table.add("run window: " + case, "silent run (vantle-cli)", runs["silent " + key])
            table.add("run window: " + case, "vantle run window", runs["window " + key])
    if "large" in only:
        # 200,000 files beside the 20,000 of the sync case: first copy, then nothing to do with
        # the log that the first copy grew and with a fresh one, then View log of the grown log.
        viewer = Path(args.build) / "bin" / "vantle-view-log"
        src = corpus / "large"
        drop_caches_warm(src)
        runs = {key: [] for key in ("rsync first", "first", "rsync idle", "idle grown", "idle fresh", "view")}
        log_size = 0
        for r in range(args.rounds):
            target = fresh("lrsync%d" % r)
            runs["rsync first"].append(measure(["rsync", "-a", str(src) + "/", str(target) + "/"]))
            runs["rsync idle"].append(measure(["sh", "-c", 'rsync -a -u "$0/" "$1/" && rsync -a -u "$1/" "$0/"',
                                               str(src), str(target)]))
            clean_up()
            target = fresh("lsync%d" % r)
            name = "large%d" % r
            write_task(program, name, 0, src, target)
            runs["first"].append(measure([str(cli), "--program-folder", str(program), "run", name]))
            runs["idle grown"].append(measure([str(cli), "--program-folder", str(program), "run", name]))
            log = program / "Log" / (name + ".log")
            log_size = log.stat().st_size
            env = dict(os.environ, QT_QPA_PLATFORM="offscreen")
            os.sync()
            proc = subprocess.run(["/usr/bin/time", "-f", "%e %U %S %M", "-o", "/dev/stderr", str(viewer), str(log)],
                                  env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
            wall, user, system, peak = proc.stderr.strip().splitlines()[-1].split()
            runs["view"].append((float(wall), float(user) + float(system), int(peak)))
            write_task(program, name, 0, src, target)  # a fresh log
            runs["idle fresh"].append(measure([str(cli), "--program-folder", str(program), "run", name]))
            clean_up()
        table.add("first copy, 200,000 files", "rsync -a", runs["rsync first"])
        table.add("first copy, 200,000 files", "vantle Sync", runs["first"])
        table.add("nothing to do, 200,000 files", "rsync -a -u both ways", runs["rsync idle"])
        table.add("nothing to do, 200,000 files", "vantle Sync, grown log", runs["idle grown"])
        table.add("nothing to do, 200,000 files", "vantle Sync, fresh log", runs["idle fresh"])
        table.add("View log of the grown log (%.1f MiB)" % (log_size / 1048576.0), "vantle log viewer",
                  runs["view"], log_size)
    if "trust" in only:
        # run --dry-run before each run and verify after it, beside the run itself: Sync first
        # copy and nothing to do, Backup, and Zip Backup with a password (verify decrypts and
        # inflates every entry). A verify that does not find the result whole fails the bench.
        src = corpus / "small"
        drop_caches_warm(src)
        runs = {}

        def vantle(*arguments):
            return measure([str(cli), "--program-folder", str(program)] + list(arguments))

        def note(case, tool, result):
            runs.setdefault((case, tool), []).append(result)

        for r in range(args.rounds):
            for case, mode, password in (("Sync first copy", 0, ""), ("Backup", 1, ""),
                                         ("Zip Backup with password", 2, "secret")):
                name = "trust%d%d" % (mode, r)
                write_task(program, name, mode, src, fresh(name), password)
                note(case, "vantle run --dry-run", vantle("run", name, "--dry-run"))
                if mode == 0:
                    note(case, "vantle run --dry-run --json", vantle("run", name, "--dry-run", "--json"))
                note(case, "run (the peer)", vantle("run", name))
                note(case, "vantle verify", vantle("verify", name))
                if mode == 0:
                    note("Sync nothing to do", "vantle run --dry-run", vantle("run", name, "--dry-run"))
                    note("Sync nothing to do", "run (the peer)", vantle("run", name))
                clean_up()
        for case in ("Sync first copy", "Sync nothing to do", "Backup", "Zip Backup with password"):
            for tool in ("run (the peer)", "vantle run --dry-run", "vantle run --dry-run --json", "vantle verify"):
                if (case, tool) in runs:
                    table.add("trust: %s, 20,000 files" % case, tool, runs[(case, tool)])
    shutil.rmtree(program, ignore_errors=True)
    table.show()


if __name__ == "__main__":
    main()
