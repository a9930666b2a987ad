#!/usr/bin/env bash
# Builds if needed and starts the program.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
bash "$root/scripts/build.sh"
exec "$root/build/launcher/tavrin" "$@"
