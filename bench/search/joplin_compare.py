#!/usr/bin/env python3
"""Search against another notes app on the same notes.

Runs bench_search over a generated workspace of 10,000 pages (100,000 blocks
by default), writes the same workspace's live pages as Markdown files,
imports them into Joplin's terminal app (installed from npm into the build
folder's benchmark cache), and times Joplin's search engine through its
local data API for the same queries, less the API's own round trip (the
median of /ping). Prints p50 and p95 of both for every query and how many
times faster ours is.

  bench/search/joplin_compare.py [--build build/release] [--pages 10000]
                                 [--blocks 100000] [--rounds 20] [--repeats 3]
                                 [--ours-cpus 12] [--joplin-cpus 13,14]

Ours and Joplin's are measured in turn, --repeats times each (our
benchmark, then every query of Joplin's, then ours again...), so that a
change of the machine's load between the two sides shows as spread rather
than as a difference; the figures are over every timed run of all
repetitions, and each side's spread is the lowest and highest p50 of one
repetition.

--ours-cpus and --joplin-cpus pin each side to its own cores (lists as
taskset takes them, "12" or "13,14" or "13-14"), so that neither side's
work, Joplin's timers between requests included, lands on the other's
cores; by default both run where the script runs.

Joplin's search takes words, a trailing "*" for a prefix; each typed word
is sent as a prefix, as our search reads it. It has no substring search
and no collection or edit-time filter of the same meaning, so those
queries are left out of the comparison.

Building Joplin's native modules needs libsecret's development files
(Debian: libsecret-1-dev, which tools/setup installs) and the Node headers
Debian's nodejs ships.
"""
import argparse
import json
import math
import os
import re
import shutil
import socket
import sqlite3
import statistics
import subprocess
import sys
import time
import urllib.parse
import urllib.request

JOPLIN_VERSION = "3.5.1"
# Import and indexing of 10,000 notes take a few minutes; nothing waits longer.
IMPORT_TIMEOUT_S = 1800
SERVER_START_TIMEOUT_S = 60
ROUND_TRIP_SAMPLES = 50
# Queries Joplin cannot run with the same meaning.
LEFT_OUT = {"substring", "cjk_absent", "collection", "edited_week"}


def fail(message):
    sys.exit("joplin_compare: " + message)


def percentile(values, p):
    ordered = sorted(values)
    rank = max(1, math.ceil(p * len(ordered)))
    return ordered[min(len(ordered), rank) - 1]


def cpu_set(text):
    """The cores of a list as taskset takes it: "12", "13,14", "12-14"."""
    if not text:
        return None
    cores = set()
    for part in text.split(","):
        low, _, high = part.partition("-")
        cores.update(range(int(low), int(high or low) + 1))
    return cores


def pinned(cores):
    """A preexec_fn that pins the child to `cores` (None: where it is)."""
    if cores is None:
        return None
    return lambda: os.sched_setaffinity(0, cores)


def run_ours(build, pages, blocks, rounds, samples_file, cores=None):
    bench = os.path.join(build, "bench", "search", "bench_search")
    if not os.access(bench, os.X_OK):
        fail(f"{bench} is missing: build it first (tools/build release bench_search)")
    env = dict(os.environ, VELLUMO_BENCH_PAGES=str(pages), VELLUMO_BENCH_BLOCKS=str(blocks),
               VELLUMO_BENCH_ROUNDS=str(rounds), VELLUMO_BENCH_SAMPLES=samples_file, QT_QPA_PLATFORM="offscreen")
    subprocess.run([bench], env=env, check=True, stdout=subprocess.DEVNULL, preexec_fn=pinned(cores))
    with open(samples_file, encoding="utf-8") as f:
        return json.load(f)


def install_joplin(cache):
    folder = os.path.join(cache, "joplin-" + JOPLIN_VERSION)
    binary = os.path.join(folder, "node_modules", ".bin", "joplin")
    if os.access(binary, os.X_OK):
        return binary
    if shutil.which("npm") is None:
        fail("npm is missing (tools/setup installs it)")
    if subprocess.run(["pkg-config", "--exists", "libsecret-1"]).returncode != 0:
        fail("Joplin's keychain module builds against libsecret: apt-get install libsecret-1-dev")
    partial = folder + ".partial"
    shutil.rmtree(partial, ignore_errors=True)
    os.makedirs(partial)
    with open(os.path.join(partial, "package.json"), "w", encoding="utf-8") as f:
        json.dump({"name": "joplin-compare", "private": True}, f)
    # Prebuilt native modules cannot be downloaded here: they are built from
    # source against the Node headers of Debian's nodejs.
    env = dict(os.environ, npm_config_nodedir="/usr", JOBS="2")
    subprocess.run(["npm", "install", "joplin@" + JOPLIN_VERSION, "--no-audit", "--no-fund", "--loglevel=error"],
                   cwd=partial, env=env, check=True)
    os.rename(partial, folder)
    return binary


def file_name(title, used):
    base = re.sub(r'[/\\:*?"<>|\x00-\x1f]', " ", title).strip()[:120] or "Untitled"
    name, n = base, 1
    while name.lower() in used:
        n += 1
        name = f"{base} {n}"
    used.add(name.lower())
    return name + ".md"


def write_markdown(workspace, folder):
    """The live pages (not trashed, archived or templates: what our search
    shows) as one Markdown file each: the title as its name and heading,
    then each block's text as a paragraph, in page order."""
    os.makedirs(folder)
    db = sqlite3.connect(f"file:{workspace}?mode=ro", uri=True)
    used = set()
    count = 0
    pages = db.execute("SELECT uid, title FROM pages WHERE trashed_at IS NULL AND archived_at IS NULL "
                       "AND is_template = 0 ORDER BY uid").fetchall()
    for uid, title in pages:
        texts = [row[0] for row in db.execute("SELECT plain FROM blocks WHERE page_uid = ? ORDER BY sort_key, uid",
                                              (uid,))]
        with open(os.path.join(folder, file_name(title, used)), "w", encoding="utf-8") as f:
            f.write("# " + title + "\n\n" + "\n\n".join(texts) + "\n")
        count += 1
    return count


def joplin_profile(binary, cache, workspace):
    """A Joplin profile holding the workspace's notes, imported and indexed
    once and kept beside the generated workspace it was made from."""
    key = os.path.splitext(os.path.basename(workspace))[0]
    profile = os.path.join(cache, f"joplin-profile-{JOPLIN_VERSION}-{key}")
    done = os.path.join(profile, "imported")
    if os.path.exists(done):
        return profile
    shutil.rmtree(profile, ignore_errors=True)
    markdown = profile + "-markdown"
    shutil.rmtree(markdown, ignore_errors=True)
    notes = write_markdown(workspace, markdown)
    print(f"importing {notes} notes into Joplin...", file=sys.stderr)
    started = time.monotonic()
    subprocess.run([binary, "--profile", profile, "import", "--format", "md", markdown], check=True,
                   timeout=IMPORT_TIMEOUT_S, stdout=subprocess.DEVNULL)
    print(f"imported in {time.monotonic() - started:.0f} s", file=sys.stderr)
    shutil.rmtree(markdown)
    with open(done, "w", encoding="utf-8") as f:
        f.write(str(notes))
    return profile


def wait_until_indexed(profile):
    """Joplin's search engine indexes notes while the app runs: the queries
    are timed only once every imported note is in its full-text table."""
    database = os.path.join(profile, "database.sqlite")
    with open(os.path.join(profile, "imported"), encoding="utf-8") as f:
        notes = int(f.read())
    started = time.monotonic()
    while True:
        with sqlite3.connect(f"file:{database}?mode=ro", uri=True, timeout=10) as db:
            imported = db.execute("SELECT count(*) FROM notes").fetchone()[0]
            indexed = db.execute("SELECT count(*) FROM notes_fts").fetchone()[0]
        if imported == notes and indexed == notes:
            print(f"indexed in {time.monotonic() - started:.0f} s", file=sys.stderr)
            return
        if time.monotonic() - started > IMPORT_TIMEOUT_S:
            fail(f"Joplin holds {imported} notes and indexed {indexed} of {notes}")
        time.sleep(1)


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class JoplinServer:
    def __init__(self, binary, profile, cores=None):
        self.port = free_port()
        subprocess.run([binary, "--profile", profile, "config", "api.port", str(self.port)], check=True,
                       stdout=subprocess.DEVNULL)
        with open(os.path.join(profile, "settings.json"), encoding="utf-8") as f:
            self.token = json.load(f)["api.token"]
        self.process = subprocess.Popen([binary, "--profile", profile, "server", "start"],
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                        preexec_fn=pinned(cores))
        deadline = time.monotonic() + SERVER_START_TIMEOUT_S
        while True:
            try:
                if self.get("/ping") == b"JoplinClipperServer":
                    break
            except OSError:
                pass
            if time.monotonic() > deadline or self.process.poll() is not None:
                self.close()
                fail("Joplin's data API did not answer")
            time.sleep(0.2)

    def get(self, path, **query):
        url = f"http://127.0.0.1:{self.port}{path}"
        if query:
            url += "?" + urllib.parse.urlencode(dict(query, token=self.token))
        with urllib.request.urlopen(url, timeout=60) as reply:
            return reply.read()

    def timed(self, path, **query):
        start = time.perf_counter()
        body = self.get(path, **query)
        return (time.perf_counter() - start) * 1000.0, body

    def close(self):
        self.process.terminate()
        try:
            self.process.wait(timeout=20)
        except subprocess.TimeoutExpired:
            self.process.kill()


def joplin_query(text):
    # Each word a prefix, as ours reads the words typed.
    words = text.split()
    return " ".join(w if re.search(r"[\u3040-\u30ff\u4e00-\u9fff]", w) else w + "*" for w in words)


def spread(runs):
    """The lowest and highest p50 of single repetitions."""
    medians = [statistics.median(run) for run in runs if run]
    return min(medians), max(medians)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", default=os.path.join(os.path.dirname(__file__), "..", "..", "build", "release"))
    parser.add_argument("--pages", type=int, default=10000)
    parser.add_argument("--blocks", type=int, default=100000)
    parser.add_argument("--rounds", type=int, default=20)
    parser.add_argument("--repeats", type=int, default=3)
    parser.add_argument("--ours-cpus", default="", help="cores for our benchmark, as taskset lists them")
    parser.add_argument("--joplin-cpus", default="", help="cores for Joplin's server")
    args = parser.parse_args()
    ours_cores = cpu_set(args.ours_cpus)
    joplin_cores = cpu_set(args.joplin_cpus)
    build = os.path.abspath(args.build)
    cache = os.path.join(build, "bench-cache")
    os.makedirs(cache, exist_ok=True)

    samples_file = os.path.join(cache, "search-samples.json")
    ours = run_ours(build, args.pages, args.blocks, args.rounds, samples_file, ours_cores)
    binary = install_joplin(cache)
    profile = joplin_profile(binary, cache, ours["workspace"])
    cases = [case for case in ours["queries"] if case["name"] not in LEFT_OUT]
    # Every repetition's timed runs of each query, ours and Joplin's.
    mine = {case["name"]: [] for case in cases}
    theirs = {case["name"]: [] for case in cases}
    hits = {}
    trips = []
    loads = []
    server = JoplinServer(binary, profile, joplin_cores)
    try:
        wait_until_indexed(profile)
        for repeat in range(args.repeats):
            if repeat > 0:
                ours = run_ours(build, args.pages, args.blocks, args.rounds, samples_file, ours_cores)
            by_name = {case["name"]: case for case in ours["queries"]}
            for case in cases:
                mine[case["name"]].append(by_name[case["name"]]["ours"])
            round_trips = [server.timed("/ping")[0] for _ in range(ROUND_TRIP_SAMPLES)]
            trips.extend(round_trips)
            trip = statistics.median(round_trips)
            for case in cases:
                query = joplin_query(case["query"])
                # One untimed run first, as for ours.
                _, body = server.timed("/search", query=query, limit=30, fields="id,title")
                hits[case["name"]] = len(json.loads(body)["items"])
                theirs[case["name"]].append(
                    [max(0.0, server.timed("/search", query=query, limit=30, fields="id,title")[0] - trip)
                     for _ in range(args.rounds)])
            loads.append(os.getloadavg()[0])
    finally:
        server.close()

    # The round trip's own spread: a Joplin figure within it of the trip
    # says as much about the API as about the search.
    print(f"\n{args.pages} pages, {args.blocks} blocks; Joplin {JOPLIN_VERSION}, its API round trip "
          f"{statistics.median(trips):.2f} ms (median of {len(trips)}, p5 {percentile(trips, 0.05):.2f}, "
          f"p95 {percentile(trips, 0.95):.2f}; each repetition's own median taken off its queries); "
          f"{args.repeats} repetitions of {args.rounds} runs, load " + ", ".join(f"{load:.1f}" for load in loads) +
          (f"; ours on cores {args.ours_cpus}" if ours_cores else "") +
          (f", Joplin's server on cores {args.joplin_cpus}" if joplin_cores else ""))
    print(f"{'query':22} {'ours p50':>9} {'ours p95':>9} {'Joplin p50':>10} {'Joplin p95':>10} {'hits':>5}"
          f" {'x p50':>7} {'x p95':>7}  {'ours p50 range':>15} {'Joplin p50 range':>17}")
    typed = {1: ([], []), 2: ([], [])}
    ratios = []
    for case in cases:
        name = case["name"]
        ours_all = [x for run in mine[name] for x in run]
        theirs_all = [x for run in theirs[name] for x in run]
        r50 = statistics.median(theirs_all) / max(statistics.median(ours_all), 1e-6)
        r95 = percentile(theirs_all, 0.95) / max(percentile(ours_all, 0.95), 1e-6)
        ratios.append((min(r50, r95), name))
        low, high = spread(mine[name])
        their_low, their_high = spread(theirs[name])
        print(f"{name:22} {statistics.median(ours_all):9.2f} {percentile(ours_all, 0.95):9.2f} "
              f"{statistics.median(theirs_all):10.2f} {percentile(theirs_all, 0.95):10.2f} {hits[name]:5d} "
              f"{r50:7.1f} {r95:7.1f}  {low:7.2f}-{high:<7.2f} {their_low:8.2f}-{their_high:<8.2f}")
        if case["typedLength"]:
            kind = 1 if case["typedLength"] == 1 else 2
            typed[kind][0].extend(ours_all)
            typed[kind][1].extend(theirs_all)
    for kind, label in ((1, "first letter"), (2, "two letters or more")):
        ours_all, theirs_all = typed[kind]
        if ours_all:
            print(f"{label:22} {statistics.median(ours_all):9.2f} {percentile(ours_all, 0.95):9.2f} "
                  f"{statistics.median(theirs_all):10.2f} {percentile(theirs_all, 0.95):10.2f} {'':5} "
                  f"{statistics.median(theirs_all) / statistics.median(ours_all):7.1f} "
                  f"{percentile(theirs_all, 0.95) / percentile(ours_all, 0.95):7.1f}")
    worst, name = min(ratios)
    print(f"\nslowest against Joplin: {name}, {worst:.1f}x faster")

if __name__ == "__main__":
    main()
