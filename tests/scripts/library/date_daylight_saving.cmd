TZ=EST5EDT,M3.2.0,M11.1.0 zor2 date_daylight_saving.zor
