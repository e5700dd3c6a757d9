#!/usr/bin/env python3
"""Turns the raw results of bench/run into one Markdown report: the machine, the inputs and
the documents left out of them, the targets as ratios from the same run, the whole-process
latency (wall clock and CPU time), throughput and peak memory of every program, the peak
memory and time on the crafted shapes, the phases of a small request in a fresh process and
the in-process figures. With only the shapes measured (bench/run --shapes), their table alone.

Usage: report.py RESULTS_DIR
"""

import glob
import json
import os
import platform
import statistics
import subprocess
import sys
from collections import defaultdict

import shapes as crafted  # bench/shapes.py, beside this script

DOCS = ["readme-5k", "doc-64k", "docs-10m", "docs-mix-10m"]
# The small READMEs in other languages, from bench/inputs: timed per request beside readme-5k.
WRITTEN = sorted(os.path.splitext(f)[0] for f in os.listdir(
    os.path.join(os.path.dirname(os.path.abspath(__file__)), "inputs")))
PROGRAMS = ["floor", "pagewright", "cmark", "md4c"]
MB = 1e6


def load(results):
    """Timings by command name: wall-clock median seconds less the launcher's share, σ, runs,
    and CPU time (user + system, the median of the rounds' means less the launcher's); the
    launcher's wall-clock share; peak memory by program and input; in-process results; the
    manifest."""
    times, cpu = defaultdict(list), defaultdict(list)
    for path in sorted(glob.glob(os.path.join(results, "hyperfine-*.json"))):
        with open(path) as f:
            for r in json.load(f)["results"]:
                times[r["command"]] += r["times"]
                cpu[r["command"]].append(r["user"] + r["system"])
    def share(t):
        return statistics.median(t["floor launched"]) - statistics.median(t["floor direct"])
    launcher, launcher_cpu = share(times), share(cpu)
    timing = {name: {"median": statistics.median(t) - launcher, "stddev": statistics.pstdev(t),
                     "runs": len(t), "cpu": statistics.median(cpu[name]) - launcher_cpu}
              for name, t in times.items()}
    memory = {key: run["peak"] for key, run in peaks(os.path.join(results, "memory.txt")).items()}
    with open(os.path.join(results, "inprocess.json")) as f:
        inprocess = {b["name"]: b for b in json.load(f)["benchmarks"]}
    with open(os.path.join(results, "inputs", "manifest.json")) as f:
        manifest = json.load(f)
    return timing, launcher, memory, inprocess, manifest


def peaks(path):
    """The runs bench/peak.py recorded, by program and input: input bytes, the largest peak
    resident set in bytes, the shortest time, and whether every run succeeded."""
    runs = {}
    with open(path) as f:
        for line in f:
            name, doc, size, kb, seconds, status = line.split()
            run = runs.setdefault((name, doc), {"bytes": int(size), "peak": 0,
                                                "seconds": float("inf"), "ok": True})
            run["peak"] = max(run["peak"], int(kb) * 1024)
            run["seconds"] = min(run["seconds"], float(seconds))
            run["ok"] = run["ok"] and status == "ok"
    return runs


def machine():
    cpu = "unknown CPU"
    try:
        with open("/proc/cpuinfo") as f:
            cpu = next(l.split(":", 1)[1].strip() for l in f if l.startswith("model name"))
    except (OSError, StopIteration):
        pass
    commit = subprocess.run(["git", "rev-parse", "--short", "HEAD"], capture_output=True,
                            text=True).stdout.strip() or "unknown"
    return "%s, %d cores, Linux %s, commit %s" % (cpu, os.cpu_count(), platform.release(), commit)


def ms(t):
    if t < 0.01:
        return "%.3f" % (t * 1e3)
    return "%.2f" % (t * 1e3) if t < 1 else "%.0f" % (t * 1e3)


def latency_table(timing, manifest):
    out = ["| input | bytes | " + " | ".join(PROGRAMS) + " | pagewright / floor | "
           "pagewright / cmark |", "|---|---:|" + "---:|" * (len(PROGRAMS) + 2)]
    for doc in DOCS + WRITTEN:
        med = {p: timing["%s %s" % (p, doc)]["median"] for p in PROGRAMS}
        cells = ["%s ± %s" % (ms(med[p]), ms(timing["%s %s" % (p, doc)]["stddev"]))
                 for p in PROGRAMS]
        out.append("| %s | %d | %s | %.2f | %.2f |" % (
            doc, manifest[doc + ".md"]["bytes"], " | ".join(cells),
            med["pagewright"] / med["floor"], med["pagewright"] / med["cmark"]))
    floor, kw = timing["floor envelope"], timing["keywarden envelope"]
    out.append("")
    out.append("| input | floor | keywarden | keywarden / floor |")
    out.append("|---|---:|---:|---:|")
    out.append("| envelope | %s ± %s | %s ± %s | %.2f |" % (
        ms(floor["median"]), ms(floor["stddev"]), ms(kw["median"]), ms(kw["stddev"]),
        kw["median"] / floor["median"]))
    return out


def cpu_table(timing):
    """CPU time per run, which waiting for a processor does not stretch: on a saturated
    machine the wall-clock medians of short runs all become the scheduler's wait."""
    out = ["| input | " + " | ".join(PROGRAMS) + " | pagewright / floor | pagewright / cmark |",
           "|---|" + "---:|" * (len(PROGRAMS) + 2)]
    for doc in DOCS + WRITTEN:
        t = {p: timing["%s %s" % (p, doc)]["cpu"] for p in PROGRAMS}
        out.append("| %s | %s | %.2f | %.2f |" % (doc, " | ".join(ms(t[p]) for p in PROGRAMS),
                                                  t["pagewright"] / t["floor"],
                                                  t["pagewright"] / t["cmark"]))
    kw, floor = timing["keywarden envelope"]["cpu"], timing["floor envelope"]["cpu"]
    out += ["", "| input | floor | keywarden | keywarden / floor |", "|---|---:|---:|---:|",
            "| envelope | %s | %s | %.2f |" % (ms(floor), ms(kw), kw / floor)]
    return out


def throughput_table(timing, manifest):
    out = ["| input | " + " | ".join(PROGRAMS) + " |", "|---|" + "---:|" * len(PROGRAMS)]
    for doc in DOCS:
        size = manifest[doc + ".md"]["bytes"]
        out.append("| %s | %s |" % (doc, " | ".join(
            "%.1f" % (size / timing["%s %s" % (p, doc)]["median"] / MB) for p in PROGRAMS)))
    return out


def memory_table(memory, manifest):
    out = ["| input | " + " | ".join(PROGRAMS) + " | pagewright / input |",
           "|---|" + "---:|" * (len(PROGRAMS) + 1)]
    for doc in DOCS:
        size = manifest[doc + ".md"]["bytes"]
        out.append("| %s | %s | %.1f |" % (doc, " | ".join(
            "%.1f" % (memory[p, doc] / MB) for p in PROGRAMS), memory["pagewright", doc] / size))
    return out


def inprocess_table(inprocess):
    kinds = ["Run", "SanitizeBytes", "Pipeline"]
    out = ["| input | " + " | ".join("%s µs | %s MB/s" % (k, k) for k in kinds) + " |",
           "|---|" + "---:|" * (2 * len(kinds))]
    for doc in DOCS:
        cells = []
        for k in kinds:
            b = inprocess["%s/%s" % (k, doc)]
            cells += ["%.1f" % b["real_time"], "%.1f" % (b["bytes_per_second"] / MB)]
        out.append("| %s | %s |" % (doc, " | ".join(cells)))
    out.append("")
    out.append("Building the policy (`UGCPolicy`), once per request: %.1f µs." %
               inprocess["UGCPolicy"]["real_time"])
    return out


def left_out(manifest):
    """Which documents the inputs leave out, and why."""
    large = manifest["docs-10m.md"]
    out = ["The 10 MB input's page is %d bytes, its documents' pages %d bytes one by one. "
           "Left out, since their page does not keep their content or they leave something "
           "open that would swallow the next document:" % (large["page"], large["parts_pages"]),
           ""]
    for d in manifest["left_out"]:
        out.append("- %s: %s (page %d bytes, %s's render %d)" % (
            d["path"], d["why"], d["page"], manifest["peer"], d["peer"]))
    if not manifest["left_out"]:
        out.append("- none")
    return out


# The targets of this round: what each ratio is, its limit and the moonshot beyond it. "Held"
# means no worse than when the targets were set: 10 MB at 0.56 to 0.81 of cmark's time,
# keywarden at 1.07 times the floor.
TARGETS = [
    ("10 MB of real documents (docs-10m), render + sanitise, time / md4c's render alone",
     "≤ 1.1", 1.1, "≤ 1.0"),
    ("the same, time / cmark's render alone", "≤ 0.81 (held)", 0.81, ""),
    ("10 MB of every document in turn (docs-mix-10m), time / md4c's render alone", "≤ 1.25",
     1.25, "≤ 1.0"),
    ("5 KB README per request / static copy-only floor", "≤ 1.15", 1.15, "≤ 1.05"),
    ("worst small README in another language / the floor on it", "≤ 1.2", 1.2, "≤ 1.05"),
    ("peak RSS / input, 10 MB of real documents (the larger of the two)", "≤ 3", 3, "≤ 2"),
    ("peak RSS / input, worst crafted shape, with and without a definition", "≤ 12", 12, "≤ 6"),
    ("keywarden per request / floor", "≤ 1.07 (held)", 1.07, ""),
]


def targets_table(timing, memory, manifest, shapes):
    def ratio(a, b):
        return (timing[a]["median"] / timing[b]["median"], timing[a]["cpu"] / timing[b]["cpu"])
    worst = max((run["peak"] / run["bytes"], doc) for (name, doc), run in shapes.items()
                if name == "pagewright")
    written = [ratio("pagewright " + doc, "floor " + doc) for doc in WRITTEN]
    measured = [
        ratio("pagewright docs-10m", "md4c docs-10m"),
        ratio("pagewright docs-10m", "cmark docs-10m"),
        ratio("pagewright docs-mix-10m", "md4c docs-mix-10m"),
        ratio("pagewright readme-5k", "floor readme-5k"),
        (max(r[0] for r in written), max(r[1] for r in written)),
        (max(memory["pagewright", doc] / manifest[doc + ".md"]["bytes"]
             for doc in ("docs-10m", "docs-mix-10m")), None),
        (worst[0], worst[1]),
        ratio("keywarden envelope", "floor envelope"),
    ]
    out = ["| measure | measured | target | met | moonshot |", "|---|---:|---:|---|---:|"]
    for (what, limit, most, moonshot), (value, other) in zip(TARGETS, measured):
        if isinstance(other, float):  # a time: wall clock, then CPU time
            cell, ok = "%.2f (CPU %.2f)" % (value, other), value <= most and other <= most
        elif other:  # the worst shape, named
            cell, ok = "%.1f (%s)" % (value, other), value <= most
        else:
            cell, ok = "%.1f" % value, value <= most
        out.append("| %s | %s | %s | %s | %s |" % (what, cell, limit, "yes" if ok else "no",
                                                   moonshot))
    out.append("")
    out.append("Times are wall-clock medians, with the ratio of CPU times (user + system) in "
               "parentheses; a time target is met when both are within it.")
    return out


def instruction_counts(path):
    """The counts bench/instructions recorded, by program and input: input bytes, instructions
    and whether the run succeeded."""
    counts = {}
    with open(path) as f:
        for line in f:
            name, doc, size, total, status = line.split()
            counts[name, doc] = {"bytes": int(size), "instructions": int(total),
                                 "ok": status == "ok"}
    return counts


def instructions_table(counts):
    """Instructions of the whole pagewright process on each document and shape, over its size;
    keywarden's on the envelope."""
    def row(what, name, doc):
        c = counts[name, doc]
        if not c["ok"]:
            return "| %s | %d | failed | |" % (what, c["bytes"])
        return "| %s | %d | {:,} | %.1f |".format(c["instructions"]) % (
            what, c["bytes"], c["instructions"] / c["bytes"])
    out = ["| input | bytes | pagewright instructions | per input byte |",
           "|---|---:|---:|---:|"]
    out += [row(doc, "pagewright", doc) for doc in DOCS + WRITTEN]
    shapes = [(shape, what) for shape, _, _, what in crafted.SHAPES
              if ("pagewright", shape) in counts]
    if shapes:
        out += ["", "Crafted shapes, at a tenth of the size of the peak memory table's:", "",
                "| shape | bytes | pagewright instructions | per input byte |",
                "|---|---:|---:|---:|"]
        out += [row(what, "pagewright", shape) for shape, what in shapes]
    out += ["", "| input | bytes | keywarden instructions | per input byte |",
            "|---|---:|---:|---:|", row("envelope", "keywarden", "envelope")]
    return out


def shapes_table(shapes):
    """Peak resident set over input size and time of each program on each crafted shape."""
    names = [p for p in ["pagewright", "cmark", "md4c"] if any(k[0] == p for k in shapes)]
    out = ["| shape | MB | " + " | ".join("%s RSS / input" % p for p in names) + " | " +
           " | ".join("%s s" % p for p in names) + " |",
           "|---|---:|" + "---:|" * (2 * len(names))]
    for shape, _, _, what in crafted.SHAPES:
        runs = [shapes.get((p, shape)) for p in names]
        if not any(runs):
            continue
        size = next(r["bytes"] for r in runs if r)
        ratios = ["-" if r is None else "%.1f" % (r["peak"] / size) if r["ok"] else
                  "failed at %.0f" % (r["peak"] / size) for r in runs]
        times = ["-" if r is None or not r["ok"] else "%.2f" % r["seconds"] for r in runs]
        out.append("| %s | %.1f | %s | %s |" % (what, size / 2**20, " | ".join(ratios),
                                               " | ".join(times)))
    return out


# The rows of the start-up table: what each command of bench/run's startup_phases is.
STARTUP = [
    ("floor", "copy floor (with the same stamps)"),
    ("copy", "pagewright's binary, doing only the floor's copy"),
    ("copy-exit", "the same, ending with _exit"),
    ("pagewright", "pagewright, 5 KB README"),
    ("pagewright-exit", "the same, ending with _exit"),
    ("empty", "pagewright, empty input"),
]
STEPS = [("exec", "exec → main"), ("read", "read or copy"), ("policy", "policy"),
         ("render", "render"), ("sanitise", "sanitise"), ("write", "write"),
         ("exit", "exit → parent")]


def startup_table(path):
    """CPU µs (and page faults) of each phase of a fresh process on the 5 KB README, and the
    totals by CPU time and by the wall clock."""
    with open(path) as f:
        runs = {r["name"]: r for r in map(json.loads, f)}
    out = ["| process | " + " | ".join(label for _, label in STEPS) +
           " | CPU | over the floor | wall | over the floor |",
           "|---|" + "---:|" * (len(STEPS) + 4)]
    floor = runs["floor"]
    for name, what in STARTUP:
        run = runs[name]
        phases = {("read" if p["step"] == "copy" else p["step"]): p for p in run["phases"]}
        cells = ["%.1f (%d)" % (phases[s]["cpu_us"], phases[s]["faults"]) if s in phases else ""
                 for s, _ in STEPS]
        out.append("| %s | %s | %.0f | %+.0f | %.0f | %+.0f |" % (
            what, " | ".join(cells), run["total_cpu_us"],
            run["total_cpu_us"] - floor["total_cpu_us"], run["total_us"],
            run["total_us"] - floor["total_us"]))
    out.append("")
    out.append("Medians of %d rounds, µs of CPU time (the process's CPU clock from its creation, "
               "between the steps, and to the total the kernel reports at exit), page faults "
               "in parentheses; the last columns are the wall-clock totals from the spawn to "
               "the parent's return from wait." % min(r["runs"] for r in runs.values()))
    return out


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    results = sys.argv[1]
    shapes = peaks(os.path.join(results, "shapes.txt"))
    shape_lines = ["", "### Peak memory on crafted shapes: maximum resident set / input size, "
                   "and time (one run each)", "",
                   "Each run is capped at 6 GiB of address space; \"failed at\" is the peak a "
                   "program had reached when an allocation failed.", ""] + shapes_table(shapes)
    lines = ["Machine: " + machine()]
    if not os.path.exists(os.path.join(results, "memory.txt")):
        print("\n".join(lines + shape_lines))
        return
    timing, launcher, memory, inprocess, manifest = load(results)
    runs = min(r["runs"] for r in timing.values())
    lines += ["", "Inputs:", ""]
    for doc in DOCS + WRITTEN:
        info = manifest[doc + ".md"]
        lines.append("- `%s`: %d bytes, %s" % (doc, info["bytes"], info["source"]))
    lines += [""] + left_out(manifest)
    lines += ["", "### Targets", ""] + targets_table(timing, memory, manifest, shapes)
    lines += ["", "### Whole process: median ± σ, ms (hyperfine, at least %d runs each, rounds pooled)"
              % runs,
              "", "Each time is less the launcher's share, %.3f ms, measured in the same run." %
              (launcher * 1e3), ""] + latency_table(timing, manifest)
    lines += ["", "### Whole process: CPU time per run, ms (user + system, median of the rounds' "
              "means, less the launcher's)", ""] + cpu_table(timing)
    lines += ["", "### Whole process: throughput, MB/s of input", ""]
    lines += throughput_table(timing, manifest)
    counts = os.path.join(results, "instructions.txt")
    if os.path.exists(counts):
        lines += ["", "### Instructions per request (callgrind)", "",
                  "Instructions of the whole process, one run each; the load does not move "
                  "them.", ""] + instructions_table(instruction_counts(counts))
    lines += ["", "### Peak memory: maximum resident set, MB (largest of 3 runs)",
              ""] + memory_table(memory, manifest)
    lines += shape_lines
    lines += ["", "### Start-up: where a 5 KB request's time goes in a fresh process", ""]
    lines += startup_table(os.path.join(results, "startup.json"))
    lines += ["", "### In process (Google Benchmark): time per document and MB/s of Markdown",
              ""] + inprocess_table(inprocess)
    print("\n".join(lines))


if __name__ == "__main__":
    main()
