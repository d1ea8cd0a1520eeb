printf 'the quick brown fox\n  jumps over\tthe lazy dog\n' | zor2 word_count.zor poem
echo "exit status $?"
zor2 word_count.zor empty < /dev/null 2>&1
echo "exit status $?"
