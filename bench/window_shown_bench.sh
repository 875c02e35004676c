#!/usr/bin/env bash
# Start-up of the editor: the time from launching `orvi` under a virtual X server until its main
# window is mapped, median of 10 launches. Measured from outside the program: the window is
# looked for with xdotool (by the process id Qt records on it) every few milliseconds, so the
# program needs no hook of its own. Each launch gets a fresh settings folder.
set -euo pipefail
build=${BUILD:-build}
app="$build/editor/app/orvi"
[ -x "$app" ] || { echo "window_shown_bench: $app not built (skipped)"; exit 0; }
for tool in Xvfb xdotool; do
  command -v "$tool" >/dev/null || { echo "window_shown_bench: $tool not installed (skipped)"; exit 0; }
done
work=$(mktemp -d)
trap 'kill "$xvfb" 2>/dev/null || true; rm -rf "$work"' EXIT
exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1366x768x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
exec 3>&-
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.05; done
[ -s "$work/display" ] || { echo "window_shown_bench: Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$(head -n1 "$work/display")"
# The server names its display before it takes connections: wait until it answers.
for _ in $(seq 100); do xdotool getdisplaygeometry >/dev/null 2>&1 && break; sleep 0.05; done
python3 - "$app" "$work" <<'PY'
import os, statistics, subprocess, sys, time
app, work = sys.argv[1], sys.argv[2]
runs = 10
shown = []
failed = 0
log = os.path.join(work, "orvi-stderr.txt")


def launch(k):
    """Seconds until the window of one launch is shown, or None when the program ended first."""
    env = dict(os.environ, XDG_CONFIG_HOME=os.path.join(work, f"config{k}"),
               QT_QPA_PLATFORM="xcb")
    with open(log, "ab") as err:
        t0 = time.perf_counter()
        p = subprocess.Popen([app], env=env, stdout=subprocess.DEVNULL, stderr=err)
        found = None
        while time.perf_counter() - t0 < 20:
            r = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(p.pid)],
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            if r.returncode == 0:
                found = time.perf_counter() - t0
                break
            if p.poll() is not None:
                break
            time.sleep(0.002)
        p.terminate()
        p.wait()
    return found


k = 0
while len(shown) < runs:
    found = launch(k)
    k += 1
    if found is None:
        # A launch that ends before its window shows is counted and tried again a few times: on
        # a machine where other X servers come and go, the connection is sometimes lost.
        failed += 1
        if failed > 3:
            with open(log, "rb") as f:
                tail = f.read().decode(errors="replace").strip().splitlines()[-3:]
            sys.exit("window_shown_bench: orvi ended before its window was shown:\n  " +
                     "\n  ".join(tail))
        continue
    shown.append(found * 1000)
if failed:
    print(f"({failed} launch(es) ended before a window was shown and were repeated)")
print(f"orvi window shown after launch: median {statistics.median(shown):.0f} ms of {runs} "
      f"(fastest {min(shown):.0f} ms, slowest {max(shown):.0f} ms; goal < 150 ms)")
PY
