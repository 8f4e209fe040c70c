#!/bin/sh
# Runs a checking tool, or reports the test as skipped (exit 77) when the tool
# is not installed, so a missing optional tool never reads as a failure.
#
#   run-if-installed.sh TOOL [ARGUMENT...]
set -u
if [ $# -lt 1 ]; then
    echo "usage: $0 TOOL [ARGUMENT...]" >&2
    exit 2
fi
if ! command -v "$1" >/dev/null 2>&1; then
    echo "SKIP: $1 not installed"
    exit 77
fi
exec "$@"
