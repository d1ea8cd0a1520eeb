ulimit -v 400000 && zor2 string_doubling.zor
