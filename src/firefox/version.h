// Forwarding header while callers move to the headers below.
#pragma once

#include "firefox/constraint.h"
#include "firefox/firefox_version.h"
#include "firefox/prefs.h"
#include "firefox/profile_folders.h"
#include "firefox/profile_version.h"
