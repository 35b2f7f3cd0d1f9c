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

std::map<std::string, std::string>& printers() {
    static std::map<std::string, std::string> known;
    return known;
}

NativeSpoolFaults faults;
NativeSpoolRecord record;

Printer* printerOf(HANDLE h) { return static_cast<Printer*>(h); }

// A document name is the file's name: keep it inside the folder.
std::string fileNamePart(const char* text) {
    std::string name = text != nullptr && *text != 0 ? text : "document";
    for (char& c : name)
        if (c == '/' || c == '\\') c = '_';
    if (name == "." || name == "..") name = "document";
    return name;
}

// Fails as the spooler does: with its reason left for GetLastError.
BOOL refused(DWORD code) {
    SetLastError(code);
    return FALSE;
}

}  // namespace

BOOL OpenPrinterA(LPSTR printerName, LPHANDLE printer, LPPRINTER_DEFAULTSA) {
    if (printer == nullptr || printerName == nullptr || *printerName == 0) return refused(ERROR_INVALID_PARAMETER);
    auto it = printers().find(printerName);
    if (it == printers().end()) return refused(ERROR_INVALID_PRINTER_NAME);
    auto* opened = new Printer;
    opened->folder = it->second;
    *printer = opened;
    ++record.openPrinters;
    return TRUE;
}

DWORD StartDocPrinterA(HANDLE h, DWORD level, LPBYTE docInfo) {
    Printer* p = printerOf(h);
    record.writes = 0;
    record.ended = false;
    if (p == nullptr) return refused(ERROR_INVALID_HANDLE);
    if (level != 1 || docInfo == nullptr || p->document != nullptr) return refused(ERROR_INVALID_PARAMETER);
    if (faults.refuseStart) return refused(ERROR_GEN_FAILURE);
    const auto* info = reinterpret_cast<const DOC_INFO_1A*>(docInfo);
    p->path = p->folder + "/" + fileNamePart(info->pDocName) + "." + fileNamePart(info->pDatatype);
    p->document = std::fopen((p->path + ".part").c_str(), "wb");
    if (p->document == nullptr) return refused(NativeErrorFromErrno(errno));
    std::remove(p->path.c_str());
    static DWORD jobs = 0;
    return ++jobs;
}

BOOL WritePrinter(HANDLE h, LPVOID bytes, DWORD count, LPDWORD written) {
    Printer* p = printerOf(h);
    if (written != nullptr) *written = 0;
    if (p == nullptr || p->document == nullptr) return refused(ERROR_INVALID_HANDLE);
    if (written == nullptr) return refused(ERROR_INVALID_PARAMETER);
    ++record.writes;
    if (faults.refuseWrite == record.writes) return refused(ERROR_GEN_FAILURE);
    DWORD taken = faults.shortWrite == record.writes && count > 0 ? count - 1 : count;
    *written = static_cast<DWORD>(std::fwrite(bytes, 1, taken, p->document));
    std::fflush(p->document);
    return *written == taken ? TRUE : refused(ERROR_WRITE_FAULT);
}

BOOL EndDocPrinter(HANDLE h) {
    Printer* p = printerOf(h);
    if (p == nullptr || p->document == nullptr) return refused(ERROR_INVALID_HANDLE);
    if (faults.refuseEnd) return refused(ERROR_GEN_FAILURE);
    bool closed = std::fclose(p->document) == 0;
    p->document = nullptr;
    if (!closed || std::rename((p->path + ".part").c_str(), p->path.c_str()) != 0) return refused(ERROR_WRITE_FAULT);
    record.ended = true;
    return TRUE;
}

// A document that was not ended stays behind as its ".part" file.
BOOL ClosePrinter(HANDLE h) {
    Printer* p = printerOf(h);
    if (p == nullptr) return refused(ERROR_INVALID_HANDLE);
    if (p->document != nullptr) std::fclose(p->document);
    delete p;
    --record.openPrinters;
    return TRUE;
}

void NativeAddPrinter(const std::string& name, const std::string& folder) { printers()[name] = folder; }

void NativeRemovePrinters() {
    printers().clear();
    faults = NativeSpoolFaults{};
}

void NativeSetSpoolFaults(const NativeSpoolFaults& f) { faults = f; }

NativeSpoolRecord NativeSpoolState() { return record; }
