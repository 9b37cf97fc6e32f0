// theme
user_pref("a", true);
/* c */ pref("b", "x)y");
sticky_pref('c', -1, locked);
