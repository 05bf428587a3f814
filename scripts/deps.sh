#!/usr/bin/env bash
# Makes sure the Debian packages that building, running and testing Garagio need are present.
# As root it installs what is missing; otherwise it prints the one apt-get line to run and fails.
set -euo pipefail

packages=(
  cmake g++ make pkg-config clang-format
  qt6-base-dev qt6-base-dev-tools qt6-svg-dev libqt6sql6-sqlite libgl-dev
  libsqlite3-dev libsodium-dev libshp-dev libpq-dev postgresql libicu-dev
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  fonts-liberation fonts-dejavu-core
  qt6-translations-l10n
  xvfb xauth xdotool poppler-utils imagemagick
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -eq 0 ]; then
  echo "Устанавливаются пакеты: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
else
  echo "Не хватает пакетов. Установите их командой:" >&2
  echo "  sudo apt-get install -y ${missing[*]}" >&2
  exit 1
fi
