zor2 --help; echo "help: status $?"
zor2 --lang=en --help; echo "help in English: status $?"
ZOR2_LANG=en zor2 --version; echo "version: status $?"
