#include "platform/scheduler.h"

namespace velum {

UserScheduler NativeUserScheduler() {
  return UserScheduler::TaskScheduler;
}

}  // namespace velum
