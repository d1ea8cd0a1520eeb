echo "default:"; zor2 messages_language.zor
echo "ZOR2_LANG=en:"; ZOR2_LANG=en zor2 messages_language.zor
echo "ZOR2_LANG=ja:"; ZOR2_LANG=ja zor2 messages_language.zor
echo "ZOR2_LANG=en --lang=ja:"; ZOR2_LANG=en zor2 --lang=ja messages_language.zor
echo "--lang=en:"; zor2 --lang=en messages_language.zor
