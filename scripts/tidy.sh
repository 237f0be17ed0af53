#!/usr/bin/env bash
# Runs clang-tidy with the project's configuration over the library sources.
# Needs a configured build-test/ (./scripts/test.sh makes it).
set -euo pipefail
cd "$(dirname "$0")/.."
run-clang-tidy -p build-test -j "$(nproc)" -quiet "^$(pwd)/(support|pdf|platform|book|indexes|ui|export)/"
