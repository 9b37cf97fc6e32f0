// Forwarding header while callers move to platform/signals.h.
#pragma once

#include "platform/signals.h"
