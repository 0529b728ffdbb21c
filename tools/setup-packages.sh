#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing need, when they are missing.
set -euo pipefail
# Further packages may be named on the command line.
packages=(cmake g++ make qt6-base-dev qt6-base-dev-tools qt6-translations-l10n libgl-dev liblnk-utils
          desktop-file-utils xdg-user-dirs "$@")
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  sudo_cmd=""
  [ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
  # apt's own progress: on a fresh machine this takes minutes, and the user sees it move.
  # Another apt at work (an update running in the background) holds its lock: waited for, as
  # apt itself does with a timeout, rather than failing at once.
  $sudo_cmd apt-get -o DPkg::Lock::Timeout=600 update
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -o DPkg::Lock::Timeout=600 \
    -o Dpkg::Progress-Fancy=1 "${missing[@]}"
fi
