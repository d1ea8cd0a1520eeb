#!/bin/sh
# The docs show their examples exactly as they are under examples/: each doc must be what
# tools/show-doc-examples makes of it (run that with -i to bring a doc up to date).
# Usage: check_doc_examples.sh SOURCE_ROOT
root=$1
scratch=$(mktemp -d) || exit 2
trap 'rm -rf "$scratch"' EXIT
failed=0
shown=0
for doc in "$root"/docs/*.md; do
  if ! sh "$root/tools/show-doc-examples" "$root" "$doc" >"$scratch/shown.md"; then
    failed=1
  elif ! cmp -s "$doc" "$scratch/shown.md"; then
    echo "$(basename "$doc") differs from its examples (tools/show-doc-examples -i updates it):"
    diff -u "$doc" "$scratch/shown.md" | head -40
    failed=1
  fi
  shown=$((shown + $(grep -c '^<!-- \(example\|file\): [^ ]* -->$' "$doc")))
done
[ "$shown" -gt 0 ] || { echo "no examples found in $root/docs"; exit 1; }
[ "$failed" = 0 ] && echo "docs: $shown examples shown as they are"
exit "$failed"
