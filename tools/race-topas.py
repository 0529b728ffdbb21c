#!/usr/bin/env python3
"""A Topas that starts at a random moment while Zerbalo appends to its queue, and reads at once.

Each trial: the queue holds 50 old jobs; `zerbalo speichern` appends one new job, and up to
SECONDS (default 0.03) after its start a stand-in for Topas starts (shown as Wine shows Topas), reads the queue at
once, takes its first job off (rewriting the file in place, as a plain program does) and ends.
Afterwards `zerbalo übernehmen` runs (Topas has ended). A new job that is in neither the queue
nor the inbox is lost; an old job the stand-in took that is back in the queue is doubled.

    tools/race-topas.py BUILD/src/zerbalo [TRIALS [SECONDS [speichern|übernehmen]]]

Not part of the test run: it measures what no file can close (see README, "The remaining window").
"""
import os
import random
import shutil
import subprocess
import sys
import tempfile
import time

zerbalo = os.path.abspath(sys.argv[1])
# "speichern": the stand-in starts during a save run's append; "übernehmen": during a taking step
# that moves a run waiting in the inbox into the queue.
mode = sys.argv[4] if len(sys.argv) > 4 else "speichern"
trials = int(sys.argv[2]) if len(sys.argv) > 2 else 100

# The stand-in in C, so that it reads within a millisecond of its start.
STAND_IN = r'''
#include <stdio.h>
#include <string.h>
#include <unistd.h>
int main(int argc, char **argv)
{
    static char data[1 << 20];
    FILE *f = fopen(argv[1], "r+b");
    if (!f) return 0;
    size_t n = fread(data, 1, sizeof data, f);
    char *end = memchr(data, '\n', n);
    if (!end) return 0;
    size_t rest = n - (size_t)(end + 1 - data);
    rewind(f);
    fwrite(end + 1, 1, rest, f);
    fflush(f);
    ftruncate(fileno(f), (off_t)rest);
    fclose(f);
    return 0;
}
'''
build = tempfile.mkdtemp(prefix="race-topas-build-")
with open(os.path.join(build, "standin.c"), "w") as f:
    f.write(STAND_IN)
stand_in = os.path.join(build, "standin")
subprocess.run(["cc", "-O2", "-o", stand_in, os.path.join(build, "standin.c")], check=True)

lost = doubled = confirmed = 0
codes = {}
# The stand-in starts within the time a save run takes here (measured first).
spread = float(sys.argv[3]) if len(sys.argv) > 3 else 0.03
for trial in range(trials):
    prefix = tempfile.mkdtemp(prefix="race-topas-")
    c = os.path.join(prefix, "drive_c")
    batch = os.path.join(c, "topas", "batch")
    os.makedirs(batch)
    os.makedirs(os.path.join(c, "topas", "models"))
    os.makedirs(os.path.join(prefix, "dosdevices"))
    os.symlink("../drive_c", os.path.join(prefix, "dosdevices", "c:"))
    open(os.path.join(c, "topas", "tpdta.exe"), "wb").write(b"MZ")
    open(os.path.join(c, "topas", "models", "Neu.mdl"), "wb").write(b"m")
    old = [b"c:\\old\\%03d.SET" % i for i in range(50)]
    queue = os.path.join(batch, "batch.que")
    open(queue, "wb").write(b"".join(l + b"\r\n" for l in old))
    env = dict(os.environ, WINEPREFIX=prefix, HOME=prefix, XDG_CONFIG_HOME=prefix)
    # The program beside its folder settings, as a portable copy.
    program = os.path.join(prefix, "zerbalo")
    shutil.copy(zerbalo, program)
    open(os.path.join(prefix, "BatchOrdner_Optionen.txt"), "wb").write(
        b"c:\\topas\\batch\\\r\nc:\\topas\\models\\\r\nc:\\topas\\pictures\\\r\nc:\\topas\\tpdta.exe\r\n"
        b"#Zerbalo: Batch, Modelle, Bilder, Programm\r\n")
    settings = []
    if mode == "übernehmen":
        # The run's line waits in the inbox: put there while a Topas ran.
        busy = subprocess.Popen(["bash", "-c", 'exec -a "c:\\topas\\tpdta.exe" sleep 30'], env=env)
        time.sleep(0.05)
        subprocess.run([program, "speichern", "Neu.mdl"], env=env, capture_output=True)
        busy.kill()
        busy.wait()
    command = ["übernehmen"] if mode == "übernehmen" else ["speichern", "Neu.mdl"]
    writer = subprocess.Popen([program] + command + settings, env=env,
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    time.sleep(random.uniform(0, spread))
    topas = subprocess.Popen(["bash", "-c", 'exec -a "c:\\topas\\tpdta.exe" "$0" "$1"', stand_in, queue], env=env)
    topas.wait()
    out, err = writer.communicate()
    codes[writer.returncode] = codes.get(writer.returncode, 0) + 1
    subprocess.run([program, "übernehmen"] + settings, env=env, capture_output=True)
    lines = open(queue, "rb").read().split(b"\r\n")
    new = [l for l in lines if l.startswith(b"c:\\topas\\batch\\")]
    inbox = os.path.join(batch, "eingang")
    waiting = [n for n in os.listdir(inbox) if n.endswith(".auf")] if os.path.isdir(inbox) else []
    if not new and not waiting:
        lost += 1
    # The stand-in took the first old job; back in the queue, it is done twice.
    doubled += old[0] in lines
    doubled += len(new) > 1
    confirmed += b"Eingang" in err and b"begonnen" in err
    shutil.rmtree(prefix)

shutil.rmtree(build)
print(f"{mode}: {trials} trials, stand-in within {spread * 1000:.0f} ms: {lost} new jobs lost, {doubled} doubled, "
      f"{confirmed} runs that saw Topas begin during the replace; exit codes {codes}")
