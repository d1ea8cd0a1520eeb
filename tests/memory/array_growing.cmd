ulimit -v 400000 && zor2 array_growing.zor
