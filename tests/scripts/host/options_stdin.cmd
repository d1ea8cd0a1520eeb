zor2 - options_stdin.zor < options_stdin.in; echo "stdin: status $?"
zor2 -- options_stdin.zor; echo "end of options: status $?"
