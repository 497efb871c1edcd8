// The drive monitors live in mpr/core/drivemonitor; the filters include them from here.
#pragma once

#include "mpr/core/drivemonitor/drive_monitor.h"
