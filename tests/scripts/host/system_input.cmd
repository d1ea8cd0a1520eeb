printf 'a\nbb\nccc\n' | zor2 system_input.zor
zor2 -e 'System.exit("7");'; echo "exit with a string: status $?"
zor2 -e 'var a = [2, 1]; a.sort(function(x, y) { System.exit(4); });'; echo "exit inside a sort: status $?"
zor2 -e 'System.getEnv();'; echo "getEnv without a name: status $?"
