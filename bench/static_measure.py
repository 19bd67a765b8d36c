#!/usr/bin/env python3
"""halto benchmark - the static musl build beside the dynamic glibc build, in one run.

Measures `halto 0`, `halto 5x` and `halto --help`, each in the C and C.UTF-8 locales, for the
static musl binary and the dynamic glibc one, and the empty program (bench/empty.c) linked
dynamically and statically with each C library: instructions (callgrind), wall time (the median
and the least of many starts, each a posix_spawn and a wait from this process, which every
program pays alike, the programs started in turns so that they meet the same load),
peak memory (bench/peak_rss.c's high-water mark) and the stripped static binary's size. Writes
every figure and the goals to a JSON file and prints a table of them.

Usage: bench/static_measure.py STATIC_HALTO GLIBC_HALTO OUTPUT.json
  STATIC_HALTO: the static preset's halto (cmake --workflow --preset static)
  GLIBC_HALTO:  a dynamic glibc build of halto (cmake --workflow --preset release)
Needs gcc, musl-tools (tests/setup.sh musl), valgrind and strip.
"""
import json
import os
import platform
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

BENCH = os.path.dirname(os.path.abspath(__file__))
MUSL_SPECS = f"/usr/lib/{platform.machine()}-linux-musl/musl-gcc.specs"
WALL_RUNS = 400
CASES = [("halto 0", ["0"]), ("halto 5x", ["5x"]), ("halto --help", ["--help"])]
LOCALES = ["C", "C.UTF-8"]


def compile_c(source, output, *flags):
    subprocess.run(["gcc", "-O2", *flags, "-o", output, source], check=True)


def environment(locale):
    return {"PATH": "/usr/bin:/bin", "LC_ALL": locale}


def instructions(program, args, locale, folder):
    out = os.path.join(folder, "callgrind.out")
    subprocess.run(["valgrind", "--tool=callgrind", f"--callgrind-out-file={out}", program, *args],
                   env=environment(locale), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    with open(out) as data:
        for line in data:
            if line.startswith("summary:"):
                return int(line.split()[1])
    raise RuntimeError(f"no summary from callgrind for {program}")


def wall_microseconds(runs):
    """Median and least wall time of each (program, args, locale) of `runs`, in microseconds,
    started in turns so that each run meets the same load of the machine."""
    null = os.open(os.devnull, os.O_RDWR)
    actions = [(os.POSIX_SPAWN_DUP2, null, 1), (os.POSIX_SPAWN_DUP2, null, 2)]
    times = [[] for _ in runs]
    for _ in range(WALL_RUNS):
        for i, (program, args, locale) in enumerate(runs):
            start = time.perf_counter_ns()
            pid = os.posix_spawn(program, [program, *args], environment(locale),
                                 file_actions=actions)
            os.waitpid(pid, 0)
            times[i].append(time.perf_counter_ns() - start)
    os.close(null)
    return [(round(statistics.median(t) / 1000, 1), round(min(t) / 1000, 1)) for t in times]


def peak_kib(runner, program, args, locale):
    result = subprocess.run([runner, program, *args], env=environment(locale),
                            capture_output=True, text=True, check=True)
    _, vmhwm, _ = result.stdout.split()
    return int(vmhwm)


def measure(runner, program, args, locale, folder):
    return {"instructions": instructions(program, args, locale, folder),
            "peak_kib": peak_kib(runner, program, args, locale)}


def main():
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    static_halto, glibc_halto, output = sys.argv[1:]
    with tempfile.TemporaryDirectory(prefix="halto-static-bench-") as folder:
        runner = os.path.join(folder, "peak_rss")
        compile_c(os.path.join(BENCH, "peak_rss.c"), runner, "-static")
        empty = os.path.join(BENCH, "empty.c")
        programs = {
            "empty, glibc, dynamic": [],
            "empty, glibc, static": ["-static"],
            "empty, musl, dynamic": [f"-specs={MUSL_SPECS}"],
            "empty, musl, static": [f"-specs={MUSL_SPECS}", "-static"],
        }
        rows = []
        for name, flags in programs.items():
            binary = os.path.join(folder, name.replace(", ", "-"))
            compile_c(empty, binary, *flags)
            rows.append({"program": name, "locale": "C", "run": (binary, [], "C"),
                         **measure(runner, binary, [], "C", folder)})
        for build, binary in (("static musl", static_halto), ("dynamic glibc", glibc_halto)):
            for case, args in CASES:
                for locale in LOCALES:
                    rows.append({"program": f"{case}, {build}", "locale": locale,
                                 "run": (binary, args, locale),
                                 **measure(runner, binary, args, locale, folder)})
        walls = wall_microseconds([r.pop("run") for r in rows])
        for r, (median, least) in zip(rows, walls):
            r["wall_us"], r["least_wall_us"] = median, least
        stripped = os.path.join(folder, "halto-stripped")
        shutil.copyfile(static_halto, stripped)
        subprocess.run(["strip", stripped], check=True)
        size = os.path.getsize(stripped)

    def figure(program, key, locale="C"):
        return next(r[key] for r in rows if r["program"] == program and r["locale"] == locale)

    glibc_empty_wall = figure("empty, glibc, dynamic", "wall_us")
    static_zero = "halto 0, static musl"
    goals = [
        {"goal": "halto 0, static: instructions", "value": figure(static_zero, "instructions"),
         "limit": 10000},
        {"goal": "halto 0, static: wall time / dynamic glibc empty program",
         "value": round(figure(static_zero, "wall_us") / glibc_empty_wall, 3), "limit": 0.7},
        {"goal": "stripped static binary, bytes", "value": size, "limit": 128 * 1024 - 1},
    ]
    for goal in goals:
        goal["met"] = goal["value"] <= goal["limit"]
    with open(output, "w") as out:
        json.dump({"wall_runs": WALL_RUNS, "runs": rows, "static_stripped_bytes": size,
                   "goals": goals}, out, indent=2)
        out.write("\n")

    print(f"{'program':30} {'locale':8} {'instructions':>12} {'wall µs':>9} {'least':>7} "
          f"{'peak KiB':>9}")
    for r in rows:
        print(f"{r['program']:30} {r['locale']:8} {r['instructions']:>12,} {r['wall_us']:>9} "
              f"{r['least_wall_us']:>7} {r['peak_kib']:>9}")
    print(f"\nstripped static binary: {size:,} bytes")
    for goal in goals:
        print(f"{goal['goal']}: {goal['value']} (goal <= {goal['limit']}): "
              f"{'met' if goal['met'] else 'NOT met'}")


if __name__ == "__main__":
    main()
