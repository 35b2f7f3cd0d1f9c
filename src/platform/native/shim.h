// Native stand-ins for the few Win32 calls the library makes. Written from what the
// library needs, each family in a header of its own.
#pragma once

#include "platform/native/cursor.h"
#include "platform/native/display.h"
#include "platform/native/errors.h"
#include "platform/native/file_io.h"
#include "platform/native/file_write.h"
#include "platform/native/gdi.h"
#include "platform/native/memory.h"
#include "platform/native/spool.h"
#include "platform/native/types.h"
