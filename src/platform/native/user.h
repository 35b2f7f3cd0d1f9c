// Native stand-ins: user (filled in as the library needs them).
#pragma once

#include "platform/native/types.h"
