#!/usr/bin/env python3
"""Google Benchmark programs run by turns, in one session: the median time of each benchmark per program, and its
ratio to the first program's. A busy machine slows every program alike, so the ratios hold where the times do not.

    python3 bench/side_by_side.py --rounds 7 --filter '^Click' before=OLD/bench/shell_bench now=build/native/bench/shell_bench
"""

import argparse
import json
import statistics
import subprocess


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--rounds", type=int, default=7)
    parser.add_argument("--filter", default=".")
    parser.add_argument("--min-time", default="0.2")
    parser.add_argument("programs", nargs="+", help="NAME=PATH, the first one the reference")
    options = parser.parse_args()
    programs = [p.split("=", 1) for p in options.programs]
    times = {}
    for _ in range(options.rounds):
        for name, path in programs:
            out = subprocess.run([path, f"--benchmark_filter={options.filter}", f"--benchmark_min_time={options.min_time}",
                                  "--benchmark_format=json"], capture_output=True, text=True, check=True).stdout
            for bench in json.loads(out)["benchmarks"]:
                times.setdefault(bench["name"], {}).setdefault(name, []).append(bench["cpu_time"])
    reference = programs[0][0]
    for bench, by_program in times.items():
        base = statistics.median(by_program[reference]) if reference in by_program else None
        for name, _ in programs:
            if name not in by_program:
                continue
            median = statistics.median(by_program[name])
            ratio = f"{median / base:.3f}" if base else "-"
            print(f"{bench:28} {name:8} median {median:10.1f} ns  ratio {ratio}")


if __name__ == "__main__":
    main()
