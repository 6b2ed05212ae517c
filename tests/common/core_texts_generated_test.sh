#!/usr/bin/env bash
# The committed core_texts.h is exactly what the generator makes of core_texts.txt: an edit of
# the list without regenerating, or of the header by hand, fails here.
# Usage: core_texts_generated_test.sh SOURCE_DIR
set -euo pipefail
source_dir=$1
for tool in clang-format iconv; do
  if ! command -v "$tool" >/dev/null; then
    echo "SKIP: $tool is not installed"
    exit 77
  fi
done
fresh=$(mktemp --suffix=.h)
trap 'rm -f "$fresh"' EXIT
bash "$source_dir/scripts/generate-core-texts.sh" "$fresh"
if ! diff -u "$source_dir/src/common/core_texts.h" "$fresh"; then
  echo "src/common/core_texts.h differs from what scripts/generate-core-texts.sh makes of" \
    "core_texts.txt: run the script and commit its output."
  exit 1
fi
