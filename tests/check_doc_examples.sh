#!/bin/sh
# The docs show their examples exactly as they are under examples/: after a line
# "<!-- example: PATH -->" the next fenced block must be the file PATH (a script or a host
# program) and the one after it the output that the .out file beside it holds (NAME.out for
# NAME.zor or NAME.cpp); a NAME.cmd file, when there is one, is shown as well, as a fenced block
# between the two.
# Usage: check_doc_examples.sh SOURCE_ROOT
root=$1
scratch=$(mktemp -d) || exit 2
trap 'rm -rf "$scratch"' EXIT
failed=0
shown=0
for doc in "$root"/docs/*.md; do
  rm -f "$scratch"/block.*
  # Writes each example's blocks to block.N.1, block.N.2, ... and its path to block.N.path.
  awk -v dir="$scratch" '
    /^<!-- example: [^ ]+ -->$/ { n++; print $3 > (dir "/block." n ".path"); blocks = 0; next }
    /^```/ {
      if (inside) { inside = 0; close(file); next }
      if (n && blocks < 3) { inside = 1; blocks++; file = dir "/block." n "." blocks; printf "" > file }
      next
    }
    inside { print > file }
  ' "$doc"
  for pathfile in "$scratch"/block.*.path; do
    [ -f "$pathfile" ] || continue
    n=${pathfile%.path}
    path=$(cat "$pathfile")
    example="$root/$path"
    base=${example%.*}
    shown=$((shown + 1))
    output="$n.2"
    [ -f "$base.cmd" ] && output="$n.3"
    if ! cmp -s "$n.1" "$example"; then
      echo "$(basename "$doc"): the code shown for $path differs from the file:"
      diff -u "$example" "$n.1" | head -20
      failed=1
    fi
    if [ -f "$base.cmd" ] && ! cmp -s "$n.2" "$base.cmd"; then
      echo "$(basename "$doc"): the command shown for $path differs from its .cmd file"
      failed=1
    fi
    if ! cmp -s "$output" "$base.out"; then
      echo "$(basename "$doc"): the output shown for $path differs from its .out file:"
      diff -u "$base.out" "$output" | head -20
      failed=1
    fi
  done
done
[ "$shown" -gt 0 ] || { echo "no examples found in $root/docs"; exit 1; }
[ "$failed" = 0 ] && echo "docs: $shown examples shown as they are"
exit "$failed"
