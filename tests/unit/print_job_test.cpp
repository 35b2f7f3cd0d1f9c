// The print job on the native machine's test printer: the calls the printer sees, the
// progress dialog, cancelling, and what a failing page makes of the result.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "packed_dib.h"
#include "print/dib.h"
#include "print/print_job.h"
#include "print/printer.h"

using namespace tav;

namespace {

class PrintJob : public ::testing::Test {
protected:
    void SetUp() override {
        pixels_.assign(DibRowBytes(80, 24) * 60, 0x5A);
        NativeSetString604("Printing on %s (%s)");
    }
    void TearDown() override {
        NativeInstallPrinter(nullptr);
        NativeSetString604(nullptr);
        NativeSetPrintingTemplate(true);
    }

    // Opens a context on `printer` the way the commands do.
    HDC open(const NativePrinter& printer) {
        NativeInstallPrinter(&printer);
        HDC dc = SelectPrinter(0);
        EXPECT_NE(dc, nullptr);
        return dc;
    }
    int print(HDC dc, int copies) { return PrintDibPages(dc, &header_, pixels_.data(), place_, copies); }
    static std::string log() { return NativePrinterLog(); }

    BITMAPINFOHEADER header_ = tavtest::InfoHeader(80, 60, 24);
    std::vector<uint8_t> pixels_;
    RECT place_{400, 1050, 2000, 2250};
};

const char* const JobStart =
    "PrintDlgA flags 0x500\n"
    "SetStretchBltMode 3\n"
    "SetAbortProc\n"
    "StartDocA \"ScreenPrint\" size 20 output (null) type (null)\n";
const char* const OnePage =
    "StartPage\n"
    "StretchDIBits 400,1050 1600x1200 <- 0,0 80x60 of 80x60\n"
    "EndPage\n";

TEST_F(PrintJob, EachCopyIsAPageWithTheWholeImage) {
    for (int copies : {1, 3}) {
        NativePrinter printer;
        HDC dc = open(printer);
        EXPECT_EQ(print(dc, copies), 0);
        std::string expected = JobStart;
        for (int i = 0; i < copies; ++i) expected += OnePage;
        expected += "EndDoc\n";
        EXPECT_EQ(log(), expected) << copies << " copies";
        const NativeDialogState& dialog = NativeProgressDialog();
        EXPECT_EQ(dialog.created, 1);
        EXPECT_EQ(dialog.destroyed, 1);
        EXPECT_STREQ(dialog.text401, "ScreenPrint");
        EXPECT_STREQ(dialog.text402, "Printing on Fake Printer (FAKE:)");
        EXPECT_EQ(dialog.focus, IDCANCEL);
        EXPECT_EQ(UserAborted, 0);
        DeleteDC(dc);
    }
}

TEST_F(PrintJob, DialogLineShowsNetworkPrintersAndCopesWithoutItsString) {
    NativePrinter printer;
    printer.device = "\\\\srv\\Laser";
    printer.port = "\\\\SRV\\LASER";
    HDC dc = open(printer);
    EXPECT_EQ(print(dc, 1), 0);
    EXPECT_STREQ(NativeProgressDialog().text402, "Printing on \\\\srv\\Laser (net:)");
    DeleteDC(dc);

    NativeSetString604(nullptr);
    dc = open(printer);
    EXPECT_EQ(print(dc, 1), 0);
    EXPECT_STREQ(NativeProgressDialog().text402, "");
    DeleteDC(dc);
}

TEST_F(PrintJob, DialogLineIsCutToTheNinetyNineCharactersItHolds) {
    const std::string device(120, 'd');
    NativePrinter printer;
    printer.device = device.c_str();
    printer.port = "LPT1:";
    HDC dc = open(printer);
    EXPECT_EQ(print(dc, 1), 0);
    EXPECT_EQ(std::string(NativeProgressDialog().text402), "Printing on " + std::string(87, 'd'));
    DeleteDC(dc);
}

TEST_F(PrintJob, DocumentThatCannotStartPrintsNothing) {
    NativePrinter printer;
    printer.failStartDoc = true;
    HDC dc = open(printer);
    EXPECT_EQ(print(dc, 3), DocumentNotPrinted);
    EXPECT_EQ(log(), JobStart);
    EXPECT_EQ(NativeProgressDialog().destroyed, 1);
    DeleteDC(dc);
}

// Wherever the user's cancel lands, the job still returns 0, the dialog destroys itself once,
// and the document is not ended after it:
// - as Wine does it: the abort procedure runs once inside StartDocA, finds the button's
//   message, and StartDocA then fails: no page and no EndDoc;
// - as Windows does it: the abort procedure runs after the second page's band, finds the
//   button's message, and the job is dropped: the document is not ended;
// - as the document ends: every page was printed.
TEST_F(PrintJob, ACancelIsNotAFailureWhereverItLands) {
    struct Case {
        const char* what;
        void (*arrange)(NativePrinter&);
        int copies;
        std::string printed;  // what the printer saw, from the start
        bool exactly;         // nothing but `printed`
        bool ended;           // EndDoc among it
    };
    const Case cases[] = {
        {"as the document starts", [](NativePrinter& p) { p.cancelInStartDoc = true; }, 3, JobStart, true, false},
        {"as the document ends", [](NativePrinter& p) { p.cancelInEndDoc = true; }, 2,
         std::string(JobStart) + OnePage + OnePage + "EndDoc\n", true, true},
        {"while pages spool", [](NativePrinter& p) { p.cancelOnPage = 2; }, 3,
         std::string(JobStart) + OnePage + OnePage, false, false},
    };
    for (const Case& c : cases) {
        NativePrinter printer;
        c.arrange(printer);
        HDC dc = open(printer);
        EXPECT_EQ(print(dc, c.copies), 0) << c.what;
        const std::string printed = log();
        if (c.exactly) EXPECT_EQ(printed, c.printed) << c.what;
        else EXPECT_EQ(printed.substr(0, c.printed.size()), c.printed) << c.what;
        EXPECT_EQ(printed.find("EndDoc") != std::string::npos, c.ended) << c.what << ":\n" << printed;
        EXPECT_EQ(UserAborted, 1) << c.what;
        EXPECT_EQ(NativeProgressDialog().destroyed, 1) << c.what << ": the dialog destroys itself, once";
        DeleteDC(dc);
        NativeInstallPrinter(nullptr);
    }
}

TEST_F(PrintJob, AJobAfterACancelledOnePrintsItsPages) {
    NativePrinter cancelled;
    cancelled.cancelOnPage = 1;
    HDC dc = open(cancelled);
    EXPECT_EQ(print(dc, 2), 0);
    EXPECT_EQ(UserAborted, 1);
    DeleteDC(dc);

    NativePrinter printer;
    dc = open(printer);
    EXPECT_EQ(print(dc, 2), 0);
    EXPECT_EQ(log(), std::string(JobStart) + OnePage + OnePage + "EndDoc\n") << "the cancel was the last job's";
    EXPECT_EQ(UserAborted, 0);
    EXPECT_EQ(NativeProgressDialog().destroyed, 1);
    DeleteDC(dc);
}

TEST_F(PrintJob, FailingPageOrEndIsReportedAfterEveryCopy) {
    struct Case {
        const char* what;
        int NativePrinter::*page;
        bool endDoc;
    };
    const Case cases[] = {
        {"StartPage of the second copy", &NativePrinter::failStartPage, false},
        {"the stretch of the second copy", &NativePrinter::failStretch, false},
        {"EndPage of the second copy", &NativePrinter::failEndPage, false},
        {"EndDoc", nullptr, true},
    };
    for (const Case& c : cases) {
        NativePrinter printer;
        if (c.page != nullptr) printer.*c.page = 2;
        printer.failEndDoc = c.endDoc;
        HDC dc = open(printer);
        EXPECT_EQ(print(dc, 3), DocumentNotPrinted) << c.what;
        EXPECT_EQ(log(), std::string(JobStart) + OnePage + OnePage + OnePage + "EndDoc\n") << c.what;
        EXPECT_EQ(NativeProgressDialog().destroyed, 1) << c.what;
        DeleteDC(dc);
    }
}

// Which part of the image a band shows is MapDibBand's (print_rules_test); the job draws
// every page as one band, the whole image.
TEST_F(PrintJob, APageIsTheWholeImageStretchedOntoThePrintRectangle) {
    NativePrinter printer;
    HDC dc = open(printer);
    EXPECT_EQ(DrawDibBand(dc, place_, &header_, pixels_.data()), 0);
    EXPECT_EQ(log(), "PrintDlgA flags 0x500\nStretchDIBits 400,1050 1600x1200 <- 0,0 80x60 of 80x60\n");
    DeleteDC(dc);
}

TEST_F(PrintJob, WithoutATemplateTheJobRunsWithoutADialog) {
    // No printer installed: the native machine has no dialog to make either.
    EXPECT_EQ(PrintDibPages(nullptr, &header_, pixels_.data(), place_, 1), DocumentNotPrinted);
    EXPECT_EQ(AbortDialog, nullptr);
}

TEST_F(PrintJob, AHostWithoutTheDialogTemplatePrintsWithoutADialog) {
    NativeSetPrintingTemplate(false);
    NativePrinter printer;
    HDC dc = open(printer);
    EXPECT_EQ(print(dc, 2), 0);
    EXPECT_EQ(AbortDialog, nullptr);
    EXPECT_EQ(log(), std::string(JobStart) + OnePage + OnePage + "EndDoc\n");
    DeleteDC(dc);

    // Failures are reported as with the dialog.
    printer.failEndPage = 1;
    dc = open(printer);
    EXPECT_EQ(print(dc, 1), DocumentNotPrinted);
    DeleteDC(dc);
    printer = NativePrinter{};
    printer.failStartDoc = true;
    dc = open(printer);
    EXPECT_EQ(print(dc, 1), DocumentNotPrinted);
    EXPECT_EQ(log(), JobStart);
    DeleteDC(dc);
}

}  // namespace
