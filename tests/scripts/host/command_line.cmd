zor2; echo "no argument: status $?"
zor2 missing.zor; echo "missing file: status $?"
zor2 command_line.zor extra arguments; echo "extra arguments: status $?"
