// == Tabs ==
user_pref("a.b", "x"); // the a
// user_pref("c.d", true);
