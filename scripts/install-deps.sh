#!/usr/bin/env bash
# Installs the Debian packages the suite needs to build, test and benchmark.
# Asks dpkg-query first and calls apt-get only for what is missing.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config lld
  qt6-base-dev libgl-dev
  libgs-dev ghostscript liblz4-dev zlib1g-dev
  fonts-liberation fonts-urw-base35
  googletest libgtest-dev libbenchmark-dev
  poppler-utils psutils enscript groff ps2eps
  hyperfine python3 clang-format
  qt6-svg-dev qt6-translations-l10n desktop-file-utils shared-mime-info
  cups-daemon cups-client printer-driver-cups-pdf libcups2-dev
  xvfb openbox xdotool x11-utils imagemagick clang-tidy
  xdg-utils libglib2.0-bin
)
if [ "${WITH_FUZZ:-0}" = 1 ]; then
  packages+=(clang libclang-rt-14-dev)
fi

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [ "$status" = "install ok installed" ] || missing+=("$p")
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "installing: ${missing[*]}"
sudo=""
if [ "$(id -u)" != 0 ]; then sudo="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
