/*
 * Plays the print spooler with ordinary files: a job's bytes go into a ".part" file in the
 * printer's folder, which takes its final name when the document ends. A handle is the address of
 * a heap record that OpenPrinterA makes and ClosePrinter frees; in between, StartDocPrinterA,
 * WritePrinter and EndDocPrinter work on it in that order. The known printers, the faults to
 * inject and the record of calls are shared by all handles, without a lock.
 */
#include "platform/native/spool.h"

#include "platform/native/errors.h"

#include <cerrno>
#include <cstdio>
#include <map>

namespace {

struct Printer {
    std::string folder;
    std::FILE* document = nullptr;
    std::string path;  // the document's final name
};

// Built on first use, so a printer can be added even while other files' globals are still being
// initialised.
std::map<std::string, std::string>& Printers() {
    static std::map<std::string, std::string> known;
    return known;
}

NativeSpoolFaults faults;
NativeSpoolRecord record;

Printer* PrinterOf(HANDLE h) { return static_cast<Printer*>(h); }

// A document name is the file's name: keep it inside the folder.
std::string FileNamePart(const char* text) {
    // Serves the document name and the data type alike: "a/b" with type "RAW" becomes "a_b.RAW",
    // and a null or empty part becomes "document".
    std::string name = text != nullptr && *text != 0 ? text : "document";
    for (char& c : name)
        if (c == '/' || c == '\\') c = '_';
    if (name == "." || name == "..") name = "document";
    return name;
}

// Fails as the spooler does: with its reason left for GetLastError.
BOOL Refused(DWORD code) {
    SetLastError(code);
    return FALSE;
}

}  // namespace

BOOL OpenPrinterA(LPSTR printerName, LPHANDLE printer, LPPRINTER_DEFAULTSA) {
    if (printer == nullptr || printerName == nullptr || *printerName == 0) return Refused(ERROR_INVALID_PARAMETER);
    auto it = Printers().find(printerName);
    if (it == Printers().end()) return Refused(ERROR_INVALID_PRINTER_NAME);
    auto* opened = new Printer;
    opened->folder = it->second;
    *printer = opened;
    ++record.openPrinters;
    return TRUE;
}

DWORD StartDocPrinterA(HANDLE h, DWORD level, LPBYTE docInfo) {
    Printer* p = PrinterOf(h);
    // Reset before the checks, so that after a refused start the record does not show the previous
    // job's writes.
    record.writes = 0;
    record.ended = false;
    if (p == nullptr) return Refused(ERROR_INVALID_HANDLE);
    if (level != 1 || docInfo == nullptr || p->document != nullptr) return Refused(ERROR_INVALID_PARAMETER);
    if (faults.refuseStart) return Refused(ERROR_GEN_FAILURE);
    const auto* info = reinterpret_cast<const DOC_INFO_1A*>(docInfo);
    p->path = p->folder + "/" + FileNamePart(info->pDocName) + "." + FileNamePart(info->pDatatype);
    p->document = std::fopen((p->path + ".part").c_str(), "wb");
    if (p->document == nullptr) return Refused(NativeErrorFromErrno(errno));
    // An earlier document of this name goes once the new one is open, so a job that never ends
    // cannot pass off the old file as its result.
    std::remove(p->path.c_str());
    static DWORD jobs = 0;
    return ++jobs;
}

BOOL WritePrinter(HANDLE h, LPVOID bytes, DWORD count, LPDWORD written) {
    Printer* p = PrinterOf(h);
    if (written != nullptr) *written = 0;
    if (p == nullptr || p->document == nullptr) return Refused(ERROR_INVALID_HANDLE);
    if (written == nullptr) return Refused(ERROR_INVALID_PARAMETER);
    ++record.writes;
    // The count was raised just above, so 1 means the first write and a fault of 0 matches none.
    if (faults.refuseWrite == record.writes) return Refused(ERROR_GEN_FAILURE);
    // A short write still answers TRUE: of 10 bytes it takes 9 and reports 9, so the caller must
    // compare the counts.
    DWORD taken = faults.shortWrite == record.writes && count > 0 ? count - 1 : count;
    *written = static_cast<DWORD>(std::fwrite(bytes, 1, taken, p->document));
    std::fflush(p->document);
    return *written == taken ? TRUE : Refused(ERROR_WRITE_FAULT);
}

BOOL EndDocPrinter(HANDLE h) {
    Printer* p = PrinterOf(h);
    if (p == nullptr || p->document == nullptr) return Refused(ERROR_INVALID_HANDLE);
    // A refused end leaves the document open, for another try or for ClosePrinter to close as a
    // ".part" file.
    if (faults.refuseEnd) return Refused(ERROR_GEN_FAILURE);
    bool closed = std::fclose(p->document) == 0;
    // Cleared even if closing failed: the stream is gone either way, and ClosePrinter would close
    // it again.
    p->document = nullptr;
    if (!closed || std::rename((p->path + ".part").c_str(), p->path.c_str()) != 0) return Refused(ERROR_WRITE_FAULT);
    record.ended = true;
    return TRUE;
}

// A document that was not ended stays behind as its ".part" file.
BOOL ClosePrinter(HANDLE h) {
    Printer* p = PrinterOf(h);
    if (p == nullptr) return Refused(ERROR_INVALID_HANDLE);
    if (p->document != nullptr) std::fclose(p->document);
    delete p;
    --record.openPrinters;
    return TRUE;
}

void NativeAddPrinter(const std::string& name, const std::string& folder) { Printers()[name] = folder; }

void NativeRemovePrinters() {
    Printers().clear();
    faults = NativeSpoolFaults{};
}

void NativeSetSpoolFaults(const NativeSpoolFaults& f) { faults = f; }

NativeSpoolRecord NativeSpoolState() { return record; }
