// The printer context the library holds, and the names of the printer last chosen, which
// the print-progress dialog shows.
#pragma once

#include <cstddef>

#include "platform/win32.h"

namespace tav {

constexpr size_t DeviceNameSize = 128;
constexpr size_t PortNameSize = 192;

// Written by OPENDC, CLOSEDC and TAVRIN; null when the library holds no context.
extern HDC PrinterContext;
extern char PrinterDeviceName[DeviceNameSize];
extern char PrinterPortName[PortNameSize];

// A context on the default printer (showDialog 0, nothing shown) or on the printer the
// user picks in the Print dialog; null when there is none or the user cancels. On
// success the printer's names are recorded. The caller deletes the context.
HDC SelectPrinter(int showDialog);

// Records a printer's names, each cut to its buffer. A port named like the device (as a
// network printer's is) is recorded as "net:".
void RecordPrinterNames(const char* device, const char* port);

}  // namespace tav
