#!/usr/bin/env bash
# Creates a demo Wine-style prefix: drive c: with topas\batch, topas\models (some models
# changed today, some older), topas\pictures and a stand-in topas\tpdta.exe.
#   tools/make-demo.sh PREFIX
set -euo pipefail
prefix=${1:?usage: make-demo.sh PREFIX}
mkdir -p "$prefix/dosdevices" "$prefix/drive_c/topas/batch" "$prefix/drive_c/topas/models" \
         "$prefix/drive_c/topas/pictures"
ln -sfn ../drive_c "$prefix/dosdevices/c:"
topas="$prefix/drive_c/topas"
model() { # name, age in days
  printf '%s\r\n' "#CrystalGraphics Model" "Name $1" > "$topas/models/$1"
  head -c $(( (RANDOM % 40 + 1) * 1024 )) /dev/zero | tr '\0' 'x' >> "$topas/models/$1"
  touch -d "$2 days ago" "$topas/models/$1"
}
for m in Stuhl_A.mdl Tisch1.mdl Regal_Eiche.mdl Lampe.MDL; do model "$m" 0; done
model Sofa_2.mdl 1
model Kommode.mdl 2
model Schrank_alt.mdl 5
model Bett_Kiefer.mdl 12
model Proj10_Wand.mdl 40
printf 'Notizen zum Projekt\r\n' > "$topas/models/notizen.txt"
# Stands in for Topas: it leaves a trace beside itself when it is started.
cat > "$topas/tpdta.exe" <<'SH'
#!/bin/sh
echo "Topas gestartet: $(date '+%Y-%m-%d %H:%M:%S')" >> "$(dirname "$0")/tpdta.log"
SH
cp "$topas/tpdta.exe" "$topas/setup.exe"
chmod +x "$topas/tpdta.exe" "$topas/setup.exe"
echo "demo prefix: $prefix"
