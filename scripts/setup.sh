#!/usr/bin/env bash
# Installs every Debian package the build, the tests and the tools need.
# Idempotent: when everything is present it only checks and touches no network.
set -euo pipefail

packages=(
  build-essential cmake ninja-build ccache pkg-config
  clang libclang-rt-14-dev clang-format clang-tidy lld
  libgtest-dev libgmock-dev libbenchmark-dev
  zlib1g-dev libdeflate-dev libjpeg62-turbo-dev libboost-dev libcurl4-openssl-dev
  libsqlite3-dev libfreetype-dev libfontconfig-dev libcairo2-dev
  fonts-urw-base35 fonts-liberation2 fonts-dejavu-core
  nginx-light openssl curl
  qpdf poppler-utils mupdf-tools ghostscript libjpeg-turbo-progs libtiff-tools
  python3 python3-pil python3-cairo locales netpbm imagemagick
  wkhtmltopdf
  nodejs libxml2-utils chromium
  libwxgtk3.2-dev libwxgtk-webview3.2-dev xvfb xauth libx11-dev
  libsodium-dev desktop-file-utils strace
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

# Locales the tests switch to: a decimal comma (de_DE) and dotted and dotless i (tr_TR), under
# which the C library's case and number functions differ from the ASCII and "C" rules.
locales=(de_DE.UTF-8 tr_TR.UTF-8)

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
  # The packaged nginx starts a system-wide server on port 80; the tests start their own.
  if command -v systemctl >/dev/null 2>&1; then $SUDO systemctl disable --now nginx >/dev/null 2>&1 || true; fi
  $SUDO service nginx stop >/dev/null 2>&1 || true
fi

# `locale -a` spells a generated de_DE.UTF-8 as de_DE.utf8.
generate=()
for l in "${locales[@]}"; do
  if ! locale -a 2>/dev/null | grep -qix "${l%.UTF-8}.utf8"; then generate+=("$l"); fi
done
if [ ${#generate[@]} -gt 0 ]; then
  echo "Generating locales: ${generate[*]}"
  for l in "${generate[@]}"; do
    $SUDO sed -i "s/^# *\(${l} UTF-8\)/\1/" /etc/locale.gen
  done
  $SUDO locale-gen >/dev/null
fi
