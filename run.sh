#!/usr/bin/env bash
# Sets the machine up, builds, and starts Quillmarch's main program on the given document.
# Until the desktop program exists, the main program is the command-line tool qmw.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"
qm_install_packages
qm_build build -DCMAKE_BUILD_TYPE=RelWithDebInfo
if [ $# -eq 0 ]; then
  exec "$QM_TOP/build/qmw" help
fi
exec "$QM_TOP/build/qmw" "$@"
