TZ=UTC0 zor2 date.zor
