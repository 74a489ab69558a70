#include "platform/ScreenLock.h"
