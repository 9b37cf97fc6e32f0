user_pref("browser.startup.homepage_override.mstone", "128.0");
user_pref("x", 1);
