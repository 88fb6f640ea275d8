#!/usr/bin/env bash
# Installs what Frostwheel needs to build, run and test on Debian 12, if it is missing.
set -euo pipefail
packages=(build-essential cmake pkg-config libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev libsdl2-mixer-dev
          libbox2d-dev libpugixml-dev libcurl4-openssl-dev libpng-dev libstb-dev fonts-dejavu-core libgtest-dev libbenchmark-dev
          libcpp-httplib-dev nlohmann-json3-dev libsqlite3-dev libpqxx-dev libicu-dev postgresql-15 wrk
          appstream desktop-file-utils)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  sudo=""; [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
fi
