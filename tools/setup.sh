#!/usr/bin/env bash
# Installs the build tools zeb needs on a Debian machine, when missing.
set -e
packages="cmake g++ make flex bison googletest libgtest-dev"
[ $# -gt 0 ] && packages="$packages $*"
missing=""
for p in $packages; do
  dpkg -s "$p" >/dev/null 2>&1 || missing="$missing $p"
done
if [ -n "$missing" ]; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq $missing >/dev/null
fi
