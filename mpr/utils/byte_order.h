// The byte fields of the media core's layouts: the system's one helper, platform/bytes.
#pragma once

#include "platform/bytes/byte_order.h"
