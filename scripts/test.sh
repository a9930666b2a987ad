#!/usr/bin/env bash
# Builds and runs every test, then the Windows build's under Wine; exits
# non-zero when any test fails.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
bash "$root/scripts/build.sh"
cd "$root/build"
QT_QPA_PLATFORM=offscreen ctest --output-on-failure --parallel "$(nproc)"
bash "$root/scripts/test-windows.sh"
