// Raw file printing: a file's bytes sent to a named printer through the spooler, as one
// document of data type RAW. The outcome is a result code, never a host error.
//   PRINTFILE(printer, file [, textMode])   0 when sent, or why not (-1 to -6); a textMode
//                                           not 0 sends the file as text (text_wrap.h)
#include <optional>

#include "bridge/args.h"
#include "bridge/commands.h"
#include "bridge/handles.h"
#include "bridge/services.h"
#include "bridge/system_guards.h"
#include "bridge/trace.h"
#include "platform/win32.h"
#include "print/text_wrap.h"

namespace tav {

namespace {

enum PrintFileResult : int32_t {
    PrintSent = 0,
    PrintWrongType = -1,
    PrintEmptyName = -2,
    PrintNoMemory = -3,
    PrintNoPrinter = -4,
    PrintNoFile = -5,
    PrintJobFailed = -6,
};

constexpr SIZE_T WorkBlockSize = 2048;
constexpr UINT PieceSize = 512;

// DOC_INFO_1A points at writable strings; the spooler only reads them.
char DocumentName[] = "Binary File";
char RawDataType[] = "RAW";

struct SpoolerPrinter {
    using Handle = HANDLE;
    static HANDLE none() { return nullptr; }
    static bool holds(HANDLE h) { return h != nullptr; }
    static void close(HANDLE h) { ClosePrinter(h); }
};

class OpenedPrinter {
public:
    bool open(const char* name) {
        HANDLE h = nullptr;
        if (TAV_FAILED(!OpenPrinterA(const_cast<char*>(name), &h, nullptr), "OpenPrinterA",
                       trace::Text("printer", name)))
            return false;
        printer_.reset(h);
        return true;
    }
    HANDLE get() const { return printer_.get(); }

private:
    SystemHandle<SpoolerPrinter> printer_;
};

// One WritePrinter call per stretch; a stretch the spooler takes only in part is a
// failed write.
class PrinterWriter final : public ByteWriter {
public:
    explicit PrinterWriter(HANDLE printer) : printer_(printer) {}
    bool write(const uint8_t* bytes, uint32_t n) override {
        DWORD written = 0;
        const bool whole = WritePrinter(printer_, const_cast<uint8_t*>(bytes), n, &written) && written == n;
        TAV_REFUSED_IF(!whole, "WritePrinter", trace::Number("bytes", n), trace::Number("written", written));
        return whole;
    }

private:
    HANDLE printer_;
};

// A name argument: type C (a V is refused), not empty, terminated on its own block.
int32_t ReadName(const ArgRecord& record, std::optional<TerminatedText>& name) {
    switch (TakeName(record, name)) {
    case NameRead::Taken: return PrintSent;
    case NameRead::WrongType: return PrintWrongType;
    case NameRead::Empty: return PrintEmptyName;
    case NameRead::NoMemory: return PrintNoMemory;
    case NameRead::NotPassed: break;  // not from TakeName: the record is required
    }
    return PrintNoMemory;
}

int32_t SendFile(ArgBlock* args) {
    // The locals go in reverse order: the file, the printer, the block, then the file name
    // and the printer name.
    std::optional<TerminatedText> printerName;
    std::optional<TerminatedText> fileName;

    if (int32_t code = ReadName(args->arg(1), printerName); code != PrintSent) return code;
    if (int32_t code = ReadName(args->arg(2), fileName); code != PrintSent) return code;
    const std::optional<int32_t> textMode = CheckedIntegerArg(args, 3, 0);
    if (!textMode) return PrintWrongType;

    LockedGlobalBlock block(WorkBlockSize);
    if (block.bytes() == nullptr) return PrintNoMemory;
    OpenedPrinter printer;
    OpenedFile file;
    // The file first: a missing file is reported as such whatever the printer's name.
    if (!file.open(fileName->c_str(), OF_READ)) return PrintNoFile;
    if (!printer.open(printerName->c_str())) return PrintNoPrinter;

    DOC_INFO_1A document{DocumentName, nullptr, RawDataType};
    if (TAV_FAILED(StartDocPrinterA(printer.get(), 1, reinterpret_cast<LPBYTE>(&document)) == 0, "StartDocPrinterA",
                   trace::Text("printer", printerName->c_str()), trace::Text("document", DocumentName),
                   trace::Text("data type", RawDataType)))
        return PrintJobFailed;

    PrinterWriter out(printer.get());
    TextWrapper wrapper;
    for (;;) {
        UINT n = _lread(file.get(), block.bytes(), PieceSize);
        if (TAV_FAILED(n == static_cast<UINT>(HFILE_ERROR), "_lread", trace::Text("file", fileName->c_str()),
                       trace::Number("bytes", PieceSize)))
            return PrintJobFailed;
        if (n == 0) break;
        bool sent = *textMode == 0 ? out.write(block.bytes(), n) : wrapper.piece(block.bytes(), n, out);
        if (!sent) return PrintJobFailed;
    }
    if (*textMode != 0 && !wrapper.finish(out)) return PrintJobFailed;
    // A job that failed above stays unended, with what was written, when the printer closes.
    if (TAV_FAILED(!EndDocPrinter(printer.get()), "EndDocPrinter", trace::Text("printer", printerName->c_str())))
        return PrintJobFailed;
    return PrintSent;
}

}  // namespace

void TAV_FASTCALL PRINTFILE(ArgBlock* args) { ReturnInteger(SendFile(args)); }

}  // namespace tav
