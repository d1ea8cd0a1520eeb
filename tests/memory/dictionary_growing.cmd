ulimit -v 400000 && zor2 dictionary_growing.zor
