zor2 --memory-limit=8388608 memory_limit.zor
