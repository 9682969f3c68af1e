#!/usr/bin/env bash
# Sets the machine up, builds, and starts Quillmarch, the desktop program, on the given
# document (or on a new one).
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"
qm_install_packages
qm_build build -DCMAKE_BUILD_TYPE=RelWithDebInfo
exec "$QM_TOP/build/quillmarch" "${@:-$QM_TOP/build/sample/Quillmarch Tour.qmw}"
