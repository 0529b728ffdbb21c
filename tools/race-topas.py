#!/usr/bin/env python3
"""A Topas that starts at a random moment while Zerbalo appends to its queue, and reads at once.

Each trial: the queue holds 50 old jobs; `zerbalo speichern` appends one new job, and up to
SECONDS (default 0.03) after its start a stand-in for Topas starts (shown as Wine shows Topas), reads the queue at
once, takes its first job off (rewriting the file in place, as a plain program does) and ends.
Afterwards `zerbalo übernehmen` runs (Topas has ended). A new job that is in neither the queue
nor the inbox is lost; an old job the stand-in took that is back in the queue is doubled.

    tools/race-topas.py BUILD/src/zerbalo [TRIALS [SECONDS]]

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
trials = int(sys.argv[2]) if len(sys.argv) > 2 else 100

STAND_IN = r'''
import sys, time
q = sys.argv[1]
with open(q, "r+b") as f:
    data = f.read()
    end = data.find(b"\n")
    if end >= 0:
        f.seek(0); f.write(data[end + 1:]); f.truncate()
'''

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
    writer = subprocess.Popen([program, "speichern", "Neu.mdl"] + settings, env=env,
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    time.sleep(random.uniform(0, spread))
    topas = subprocess.Popen(["bash", "-c", 'exec -a "c:\\topas\\tpdta.exe" python3 -c "$0" "$1"', STAND_IN, queue],
                             env=env)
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

print(f"{trials} trials, stand-in within {spread * 1000:.0f} ms: {lost} new jobs lost, {doubled} doubled, "
      f"{confirmed} runs that saw Topas begin during the replace; exit codes {codes}")
