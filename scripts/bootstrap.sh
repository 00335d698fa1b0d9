#!/usr/bin/env bash
# Installs what building and testing Kelpmill needs on Debian: the native
# toolchain and GoogleTest, the MinGW-w64 cross compiler with its zlib, Wine
# (32-bit) and a virtual display with a CJK font. Quick when all is present.
set -euo pipefail

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

need=()
have_pkg() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"; }

pkgs=(build-essential cmake ninja-build clang libclang-rt-14-dev libgtest-dev googletest zlib1g-dev libpng-dev
      g++-mingw-w64-i686-posix mingw-w64-tools binutils-mingw-w64-i686 libz-mingw-w64-dev
      wine fonts-wine xvfb xauth x11-utils fonts-wqy-microhei locales python3 imagemagick)
for p in "${pkgs[@]}"; do have_pkg "$p" || need+=("$p"); done
have_pkg wine32:i386 || need+=("wine32:i386")

if [ ${#need[@]} -gt 0 ]; then
  echo "bootstrap: installing ${need[*]}"
  if ! dpkg --print-foreign-architectures | grep -qx i386; then
    $SUDO dpkg --add-architecture i386
  fi
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${need[@]}" >/dev/null
fi

# Code page 936 needs the zh_CN.UTF-8 locale.
if ! locale -a 2>/dev/null | grep -qi '^zh_CN\.utf-\?8$'; then
  echo "bootstrap: generating zh_CN.UTF-8"
  if [ -f /etc/locale.gen ] && ! grep -q '^zh_CN.UTF-8' /etc/locale.gen; then
    echo 'zh_CN.UTF-8 UTF-8' | $SUDO tee -a /etc/locale.gen >/dev/null
  fi
  $SUDO locale-gen >/dev/null 2>&1 || $SUDO localedef -i zh_CN -f UTF-8 zh_CN.UTF-8
fi
