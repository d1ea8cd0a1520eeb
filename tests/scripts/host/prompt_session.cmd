zor2 -i prompt_session.zor < prompt_session.in
