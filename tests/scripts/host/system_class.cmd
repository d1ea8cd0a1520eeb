printf 'first\r\n\nthird\nlast without a line end' |
  ZOR2_TEST_VALUE=café zor2 system_class.zor one "two words" --not-an-option
