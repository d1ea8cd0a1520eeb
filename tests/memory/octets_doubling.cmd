ulimit -v 400000 && zor2 octets_doubling.zor
