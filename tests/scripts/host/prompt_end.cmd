zor2 -i < prompt_end.in; echo "end of input inside an open brace: status $?"
printf 'twice(' | zor2 -i; echo "end of input inside an open parenthesis: status $?"
zor2 -i < /dev/null; echo "empty input: status $?"
