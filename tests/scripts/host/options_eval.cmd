zor2 -e "$(cat options_eval.zor)" -e 'Debug.message("eval: second text");'
zor2 -e 'Debug.message("eval: an error follows");' -e 'nosuch();'; echo "eval error: status $?"
