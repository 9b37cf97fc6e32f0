#include "platform/scheduler.h"

namespace velum {

UserScheduler NativeUserScheduler() {
#if defined(__APPLE__)
  return UserScheduler::None;
#else
  return UserScheduler::SystemdOrCron;
#endif
}

}  // namespace velum
