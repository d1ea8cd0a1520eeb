zor2 --lang=en messages_english.zor
