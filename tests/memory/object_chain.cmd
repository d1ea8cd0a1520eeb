ulimit -v 400000 && zor2 object_chain.zor
