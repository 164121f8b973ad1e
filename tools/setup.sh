#!/usr/bin/env bash
# Installs on a Debian machine what is missing of the build tools that zeb
# needs (cmake, g++, make, flex, bison) and of the packages named as
# arguments. Without root rights or apt-get it names the missing packages
# in one line and fails.
set -e
missing=""
for p in cmake g++ make flex bison "$@"; do
  dpkg -s "$p" > /dev/null 2>&1 || missing="$missing $p"
done
[ -n "$missing" ] || exit 0
if [ "$(id -u)" != 0 ] || ! command -v apt-get > /dev/null; then
  echo "setup: missing packages:$missing (install them with apt-get as root)" >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq $missing > /dev/null
