#!/usr/bin/env python3
"""The layout benchmark on the machine as it is and with a competing load.

Runs the layout benchmarks of bench_graph (ours on 1, 2, 4, 8, 15 and the
threads it chooses, and d3-force by Node on the same graph, in the same
run) twice: first as the machine is, then with busy loops on half of the
cores this script starts itself (and stops by their process ids). Prints
the machine load before each run and each benchmark's median and spread
over the repetitions, with our figure's ratio to d3-force's median of the
same run.

  bench/graph/layout_contended.py build/release/bench/graph/bench_graph [repetitions]
"""
import json
import os
import statistics
import subprocess
import sys
import tempfile


def busy_loop():
    # A child that only spins, as a compiler or another program would keep
    # a core busy.
    return subprocess.Popen([sys.executable, "-c", "while True: pass"])


def run(bench, repetitions, label):
    with open("/proc/loadavg") as f:
        load = f.read().split()
    print(f"== {label}: load {load[0]} {load[1]} {load[2]}, runnable {load[3]}", flush=True)
    with tempfile.NamedTemporaryFile(suffix=".json") as out:
        subprocess.run([bench, "--benchmark_filter=BM_Layout2000", f"--benchmark_repetitions={repetitions}",
                        f"--benchmark_out={out.name}", "--benchmark_out_format=json"],
                       check=True, stdout=subprocess.DEVNULL)
        report = json.load(open(out.name))
    runs = {}
    for entry in report["benchmarks"]:
        if entry.get("run_type") != "iteration":
            continue
        runs.setdefault(entry["run_name"], []).append(entry)
    d3 = statistics.median(e["real_time"] for name, entries in runs.items() if "D3" in name for e in entries)
    for name, entries in runs.items():
        times = sorted(e["real_time"] for e in entries)
        median = statistics.median(times)
        threads = int(entries[0].get("threads", 0))
        ratio = "" if "D3" in name else f"  {d3 / median:5.1f}x d3-force"
        print(f"{name:45s} threads {threads:2d}  median {median:8.1f} ms  "
              f"min {times[0]:8.1f}  max {times[-1]:8.1f}{ratio}", flush=True)


def main():
    bench = sys.argv[1]
    repetitions = int(sys.argv[2]) if len(sys.argv) > 2 else 5
    cores = len(os.sched_getaffinity(0))
    run(bench, repetitions, "as the machine is")
    loops = [busy_loop() for _ in range(cores // 2)]
    try:
        run(bench, repetitions, f"with busy loops on {len(loops)} of {cores} cores")
    finally:
        for loop in loops:
            loop.kill()
        for loop in loops:
            loop.wait()


if __name__ == "__main__":
    main()
