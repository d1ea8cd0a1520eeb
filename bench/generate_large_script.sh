#!/bin/sh
# Writes a large generated program, large_script.zor and its twin large_script.lua, into DIR:
# 25,000 units of a comment, a small function, a one-member class and a call of both
# (100,000 lines), for compile time and memory. Usage: generate_large_script.sh DIR
dir=${1:?usage: generate_large_script.sh DIR}
units=25000
awk -v units="$units" 'BEGIN {
  print "var total = 0;"
  for (i = 0; i < units; i++) {
    printf "// unit %d: a function and a class with one member\n", i
    printf "function f%d(x) { return x * 2 + %d; }\n", i, i % 97
    printf "class C%d { var v = %d; }\n", i, i % 89
    printf "total += f%d(%d) + (new C%d()).v;\n", i, i % 13, i
  }
  print "Debug.message(total);"
}' >"$dir/large_script.zor"
awk -v units="$units" 'BEGIN {
  print "total = 0"
  for (i = 0; i < units; i++) {
    printf "-- unit %d: a function and a class with one member\n", i
    printf "function f%d(x) return x * 2 + %d end\n", i, i % 97
    printf "C%d = {v = %d}; C%d.__index = C%d; function C%d.new() return setmetatable({}, C%d) end\n", i, i % 89, i, i, i, i
    printf "total = total + f%d(%d) + C%d.new().v\n", i, i % 13, i
  }
  print "print(total)"
}' >"$dir/large_script.lua"
