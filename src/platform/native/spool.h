// Native stand-ins: the print spooler. A machine without printers knows none; a test
// names a printer and the folder its documents land in. Each document becomes one file
// there, "<document name>.<data type>" (written as "....part" until the document ends),
// holding exactly the bytes written to it.
#pragma once

#include <string>

#include "platform/native/types.h"

using LPBYTE = BYTE*;
using LPDWORD = DWORD*;
using LPHANDLE = HANDLE*;

struct PRINTER_DEFAULTSA;
using LPPRINTER_DEFAULTSA = PRINTER_DEFAULTSA*;

struct DOC_INFO_1A {
    LPSTR pDocName;
    LPSTR pOutputFile;
    LPSTR pDatatype;
};

BOOL OpenPrinterA(LPSTR printerName, LPHANDLE printer, LPPRINTER_DEFAULTSA defaults);
DWORD StartDocPrinterA(HANDLE printer, DWORD level, LPBYTE docInfo);
BOOL WritePrinter(HANDLE printer, LPVOID bytes, DWORD count, LPDWORD written);
BOOL EndDocPrinter(HANDLE printer);
BOOL ClosePrinter(HANDLE printer);

// Test hooks.
void NativeAddPrinter(const std::string& name, const std::string& folder);
void NativeRemovePrinters();
// Faults the next jobs meet: a refused document, the nth write (1 = the first of the
// document) refused or short by one byte, a refused end. Cleared by NativeRemovePrinters.
struct NativeSpoolFaults {
    bool refuseStart = false;
    int refuseWrite = 0;
    int shortWrite = 0;
    bool refuseEnd = false;
};
void NativeSetSpoolFaults(const NativeSpoolFaults& faults);
// What the spooler saw last: the printers open now and the last document's calls.
struct NativeSpoolRecord {
    int openPrinters = 0;
    int writes = 0;      // WritePrinter calls of the last document
    bool ended = false;  // whether the last document was ended
};
NativeSpoolRecord NativeSpoolState();
