for which in exits loops throws at_exit; do
  zor2 finalize_exit.zor $which
  echo "$which: exit status $?"
done
