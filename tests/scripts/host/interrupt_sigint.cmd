set -m
zor2 interrupt_sigint.zor 2>started.txt &
pid=$!
while kill -0 $pid 2>/dev/null && ! grep -q started started.txt; do sleep 0.05; done
kill -INT $pid
wait $pid
