// The portable rules of window printing: the DIB layout, the scale and placement on the
// page, the band mapping, and how the printer's names are kept.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "packed_dib.h"
#include "print/dib.h"
#include "print/print_job.h"
#include "print/print_layout.h"
#include "print/printer.h"

using namespace tav;

namespace {

// A header at the start of a block big enough for any colour table the rules may name, so
// that the pixels' address the rules compute lies inside it, wherever the block is.
struct HeaderBlock {
    // 40 bytes for the info header and 65536 for the table: the tests expect at most 65535 bytes
    // between the header and the pixels, so the computed address stays in the vector. The vector
    // is also the object's own storage, so a copied case points into its own block.
    std::vector<uint8_t> block = std::vector<uint8_t>(40 + 65536);
    HeaderBlock(uint16_t bits, uint32_t clrUsed = 0) {
        BITMAPINFOHEADER h = tavtest::InfoHeader(1, 1, bits);
        h.biClrUsed = clrUsed;
        std::memcpy(block.data(), &h, sizeof h);
    }
    // The first field, 12, is the header's own size and is what marks it as a core header; an info
    // header has 40 there. Its table starts at byte 12 and has three-byte entries.
    static HeaderBlock core(uint16_t bits) {
        HeaderBlock b(0);
        // Clears all 40 bytes, because the core header overwrites only the first 12 and the rest
        // of the info header would otherwise stay where the colour table begins.
        std::memset(b.block.data(), 0, sizeof(BITMAPINFOHEADER));
        BITMAPCOREHEADER c{12, 1, 1, 1, bits};
        std::memcpy(b.block.data(), &c, sizeof c);
        return b;
    }
    const uint8_t* bytes() const { return block.data(); }
};

// A non-zero biClrUsed gives the entry count; otherwise 1, 4 and 8 bits give 2, 16 and 256
// entries, and other depths none. With 300 entries of four bytes the table takes 1200 bytes, so
// the pixels start at 40 + 1200 = 1240.
TEST(DibLayout, ColourTableFollowsTheHeader) {
    struct Case {
        const char* what;
        HeaderBlock header;
        // Sixteen bits wide on purpose: a biClrUsed of 0x10002 must come back as 2.
        uint16_t entries;
        uint32_t bytes;
        // Offset from the start of the header, not from the end of the table. For 65535 entries it
        // is 40 + (262140 mod 65536) = 40 + 65532, although the byte count itself is expected
        // uncut.
        size_t pixelsAt;
    };
    const Case cases[] = {
        {"1 bit", HeaderBlock(1), 2, 8, 48},
        {"4 bits", HeaderBlock(4), 16, 64, 104},
        {"8 bits", HeaderBlock(8), 256, 1024, 1064},
        {"16 bits", HeaderBlock(16), 0, 0, 40},
        {"24 bits", HeaderBlock(24), 0, 0, 40},
        {"32 bits", HeaderBlock(32), 0, 0, 40},
        {"odd bit count", HeaderBlock(7), 0, 0, 40},
        {"biClrUsed wins over the bit count", HeaderBlock(8, 300), 300, 1200, 1240},
        {"biClrUsed on a true-colour image", HeaderBlock(24, 3), 3, 12, 52},
        {"biClrUsed cut to 16 bits", HeaderBlock(8, 0x10002), 2, 8, 48},
        // 65535 entries are 262140 bytes, which the pixel address takes in its low 16 bits.
        {"table bytes cut to 16 bits for the pixels", HeaderBlock(8, 65535), 65535, 262140, 40 + 65532},
        {"core header, 8 bits, three-byte entries", HeaderBlock::core(8), 256, 768, 12 + 768},
        {"core header, 1 bit", HeaderBlock::core(1), 2, 6, 18},
        {"core header, 24 bits", HeaderBlock::core(24), 0, 0, 12},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ColorTableEntries(c.header.bytes()), c.entries) << c.what;
        EXPECT_EQ(ColorTableBytes(c.header.bytes()), c.bytes) << c.what;
        EXPECT_EQ(DibPixels(c.header.bytes()) - c.header.bytes(), static_cast<ptrdiff_t>(c.pixelsAt)) << c.what;
    }
}

// A row's bits are rounded up to a multiple of 32. Three pixels of 24 bits are 72 bits, or 9
// bytes, stored in 12; 33 pixels of one bit need a second group of four bytes. A width of zero
// gives no bytes.
TEST(DibLayout, RowsArePaddedToWholeWords) {
    struct Case {
        uint32_t width, bits, bytes;
    };
    const Case cases[] = {{3, 24, 12}, {1, 24, 4}, {33, 1, 8}, {32, 1, 4},     {5, 4, 4},        {9, 4, 8},
                          {1, 8, 4},   {4, 8, 4},  {5, 8, 8},  {100, 24, 300}, {1024, 24, 3072}, {0, 24, 0}};
    for (const Case& c : cases) EXPECT_EQ(DibRowBytes(c.width, c.bits), c.bytes) << c.width << " x " << c.bits;
}

// The display's depth goes up to the next of 1, 4, 8 and 24. Zero still gives 1, and 32 comes down
// to 24, the largest depth expected here.
TEST(DibLayout, BitCountHoldsTheDisplaysColours) {
    const std::pair<uint16_t, uint16_t> cases[] = {{0, 1}, {1, 1},  {2, 4},   {4, 4},   {5, 8},
                                                   {8, 8}, {9, 24}, {16, 24}, {24, 24}, {32, 24}};
    for (auto [display, dib] : cases) EXPECT_EQ(DibBitCount(display), dib) << display;
}

TEST(DibLayout, ImageBytesAreTheRowsUnlessRunLengthEncoded) {
    BITMAPINFOHEADER h = tavtest::InfoHeader(100, 50, 24);
    // A size that cannot be right for this image, so the result shows its source: computed rows
    // give 300 x 50 = 15000, the header's field gives 7.
    h.biSizeImage = 7;
    EXPECT_EQ(DibImageBytes(h), 15000u);
    h.biCompression = BI_RLE8;
    EXPECT_EQ(DibImageBytes(h), 7u);
    h.biCompression = BI_RLE4;
    EXPECT_EQ(DibImageBytes(h), 7u);
}

// --- scale and placement -------------------------------------------------------------

struct PageCase {
    const char* what;
    // Page sizes are in printer pixels, image sizes in image pixels; the scale converts between
    // them.
    int dpiX, dpiY, pageWidth, pageHeight, imageWidth, imageHeight;
    // 0 keeps the base scale, a value strictly between 1.49999 and 1.50001 asks for one and a half
    // times, and the other values tried, negative ones included, ask for twice.
    double enlargement;
    double scale;
    // Right and bottom are exclusive: 400 to 2000 is 1600 printer pixels, which is 800 image
    // pixels at scale 2.
    RECT place;
};

// The base scale goes by the higher of the two resolutions: 1 at 150 dpi, 2 at 300, 4 at 600 and 8
// at 1200. An enlargement that would pass the page in either direction falls back to the base,
// while an exact fit is taken. At 150 dpi the half step is ignored even where it fits, as 900 x
// 600 would on 1275 x 1650.
TEST(PrintLayout, ScaleFollowsResolutionAndEnlargement) {
    // clang-format off
    const PageCase cases[] = {
        {"300 dpi, base scale", 300, 300, 2400, 3300, 800, 600, 0, 2, {400, 1050, 2000, 2250}},
        {"one and a half times fits the width exactly", 300, 300, 2400, 3300, 800, 600, 1.5, 3, {0, 750, 2400, 2550}},
        {"twice would be wider than the page", 300, 300, 2400, 3300, 800, 600, 2, 2, {400, 1050, 2000, 2250}},
        {"any other value asks for twice", 300, 300, 2400, 3300, 800, 600, 7, 2, {400, 1050, 2000, 2250}},
        {"a negative value asks for twice", 300, 300, 2400, 3300, 800, 600, -1, 2, {400, 1050, 2000, 2250}},
        {"twice where it fits", 300, 300, 2400, 3300, 400, 300, -1, 4, {400, 1050, 2000, 2250}},
        {"just inside the half step", 300, 300, 2400, 3300, 800, 600, 1.500009, 3, {0, 750, 2400, 2550}},
        {"exactly 1.49999 asks for twice", 300, 300, 2400, 3300, 400, 300, 1.49999, 4, {400, 1050, 2000, 2250}},
        {"half step too tall for the page", 300, 300, 2400, 1700, 800, 600, 1.5, 2, {400, 250, 2000, 1450}},
        // Fits that are exact to the pixel: the page's edge is still on the page.
        {"one and a half times fits the height exactly", 300, 300, 2400, 3300, 400, 1100, 1.5, 3, {600, 0, 1800, 3300}},
        {"twice fits the height exactly", 300, 300, 2400, 3300, 400, 825, 2, 4, {400, 0, 2000, 3300}},
        {"twice fits the width exactly", 300, 300, 2400, 3300, 600, 300, 2, 4, {0, 1050, 2400, 2250}},
        {"exactly 1.50001 asks for twice", 300, 300, 2400, 3300, 400, 300, 1.50001, 4, {400, 1050, 2000, 2250}},
        {"150 dpi ignores the half step", 150, 150, 1275, 1650, 600, 400, 1.5, 1, {337, 625, 937, 1025}},
        {"150 dpi doubles where it fits", 150, 150, 1275, 1650, 600, 400, 2, 2, {37, 425, 1237, 1225}},
        {"150 dpi does not double where it does not fit", 150, 150, 1275, 1650, 700, 400, 2, 1, {287, 625, 987, 1025}},
        {"600 by 300 dpi", 600, 300, 4800, 3300, 800, 600, 0, 4, {800, 450, 4000, 2850}},
        {"300 by 600 dpi", 300, 600, 2400, 6600, 100, 100, 0, 4, {1000, 3100, 1400, 3500}},
        {"600 by 1200 dpi", 600, 1200, 4800, 13200, 100, 100, 0, 8, {2000, 6200, 2800, 7000}},
        {"200 by 300 dpi", 200, 300, 1700, 3300, 100, 100, 0, 2, {750, 1550, 950, 1750}},
        {"twice would be taller than the page", 300, 300, 2400, 1700, 400, 500, 2, 2, {800, 350, 1600, 1350}},
        {"one and a half times would be wider than the page", 300, 300, 2400, 3300, 900, 300, 1.5, 2,
         {300, 1350, 2100, 1950}},
        {"1200 dpi", 1200, 1200, 9600, 13200, 800, 600, 0, 8, {1600, 4200, 8000, 9000}},
        {"odd sizes centre with the spare pixel on the right", 300, 300, 2400, 3300, 333, 111, 1.5, 3, {700, 1483, 1699, 1816}},
        {"wider than the page: squeezed, height kept", 300, 300, 2400, 3300, 1600, 200, 0, 2, {0, 1450, 2400, 1850}},
        {"taller than the page: squeezed, width kept", 300, 300, 2400, 3300, 100, 2000, 0, 2, {1100, 0, 1300, 3300}},
    };
    // clang-format on
    for (const PageCase& c : cases) {
        const double s = ChoosePrintScale(c.dpiX, c.dpiY, c.pageWidth, c.pageHeight, c.imageWidth, c.imageHeight,
                                          c.enlargement);
        // Exact comparison of doubles is sound here because the expected scales are whole numbers.
        EXPECT_EQ(s, c.scale) << c.what;
        // Uses the computed scale, so a wrong scale usually fails the placement too. The image is
        // centred with the halves rounded down: 333 x 3 = 999 leaves 1401 pixels, so left is 700
        // and 701 remain on the right. A side longer than the page is cut to the page by itself,
        // which changes the proportions.
        RECT r = PlaceOnPage(c.pageWidth, c.pageHeight, c.imageWidth, c.imageHeight, s);
        EXPECT_EQ(r.left, c.place.left) << c.what;
        EXPECT_EQ(r.top, c.place.top) << c.what;
        EXPECT_EQ(r.right, c.place.right) << c.what;
        EXPECT_EQ(r.bottom, c.place.bottom) << c.what;
    }
}

// --- band mapping --------------------------------------------------------------------

TEST(PrintLayout, BandShowsItsPartOfTheImage) {
    const RECT out{400, 1050, 2000, 2250};  // 800 x 600 at scale 2
    struct Case {
        const char* what;
        RECT clip;
        bool drawn;
        // The overlap of the clip and the output, in page coordinates.
        RECT page;
        // The same part in image pixels, with x1 and y1 exclusive. A left edge of 1200 gives (1200
        // - 400) / 2 = 400. In the odd band the top edge gives 0.5 and rounds to 1; y1 is 3 where
        // the bottom edge alone would give 2, which matches the height of 1.5 rows rounded to 2
        // and added to y0.
        int32_t x0, y0, x1, y1;
    };
    const Case cases[] = {
        {"the whole output", out, true, out, 0, 0, 800, 600},
        {"the whole page", {0, 0, 2400, 3300}, true, out, 0, 0, 800, 600},
        {"top half", {0, 0, 2400, 1650}, true, {400, 1050, 2000, 1650}, 0, 0, 800, 300},
        {"bottom right quarter", {1200, 1650, 3000, 4000}, true, {1200, 1650, 2000, 2250}, 400, 300, 800, 600},
        {"an odd band rounds to the nearest row", {0, 1051, 2400, 1054}, true, {400, 1051, 2000, 1054}, 0, 1, 800, 3},
        {"beside the output", {2000, 0, 2400, 3300}, false, {}, 0, 0, 0, 0},
        {"an empty clip", {500, 1100, 500, 1200}, false, {}, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        DibBand band{};
        // Stops the test on a wrong answer, so the band's fields are compared only after a call
        // that reported something to draw. A clip that starts at 2000, the output's exclusive
        // right edge, touches it without overlapping and must give false.
        ASSERT_EQ(MapDibBand(out, c.clip, 800, 600, band), c.drawn) << c.what;
        if (!c.drawn) continue;
        EXPECT_EQ(band.page.left, c.page.left) << c.what;
        EXPECT_EQ(band.page.top, c.page.top) << c.what;
        EXPECT_EQ(band.page.right, c.page.right) << c.what;
        EXPECT_EQ(band.page.bottom, c.page.bottom) << c.what;
        EXPECT_EQ(band.x0, c.x0) << c.what;
        EXPECT_EQ(band.y0, c.y0) << c.what;
        EXPECT_EQ(band.x1, c.x1) << c.what;
        EXPECT_EQ(band.y1, c.y1) << c.what;
    }
}

// --- the printer's names -------------------------------------------------------------

TEST(PrinterNames, PortNamedLikeTheDeviceIsANetworkPrinter) {
    // The names are kept in two shared buffers that the next call overwrites, so each test records
    // its own before reading them.
    RecordPrinterNames("PDF", "CUPS:PDF");
    EXPECT_STREQ(PrinterDeviceName, "PDF");
    EXPECT_STREQ(PrinterPortName, "CUPS:PDF");
    // The two names differ only in case, which still counts as the same name. The port is then
    // replaced by "net:", while the device keeps its spelling.
    RecordPrinterNames("\\\\server\\Laser", "\\\\SERVER\\laser");
    EXPECT_STREQ(PrinterDeviceName, "\\\\server\\Laser");
    EXPECT_STREQ(PrinterPortName, "net:");
}

TEST(PrinterNames, LongNamesAreCutToTheirBuffers) {
    // A write past either buffer is caught by the address sanitizer.
    const std::string device(300, 'd'), port(300, 'p');
    RecordPrinterNames(device.c_str(), port.c_str());
    // The buffers take 127 and 191 characters, each with a terminator after them.
    EXPECT_EQ(std::string(PrinterDeviceName), std::string(127, 'd'));
    EXPECT_EQ(std::string(PrinterPortName), std::string(191, 'p'));
    // A device name that only matches the port once cut is not a network printer.
    RecordPrinterNames(device.c_str(), (device + "x").c_str());
    // The differing "x" is character 301, far past both cuts. Had the names been taken as equal,
    // "net:" would stand here instead of the cut port.
    EXPECT_EQ(std::string(PrinterPortName), std::string(191, 'd'));
}

TEST(PrinterNames, DevicePortLineIsCutToItsBuffer) {
    RecordPrinterNames("PDF", "CUPS:PDF");
    char line[DevicePortLineSize];
    // The format receives the device first and the port second.
    FormatDevicePortLine(line, "Printing on %s (%s)");
    EXPECT_STREQ(line, "Printing on PDF (CUPS:PDF)");
    FormatDevicePortLine(line, "");
    EXPECT_STREQ(line, "");

    // Already cut to 127 and 191 characters when kept, the names would still make a line of 127 +
    // 4 + 191 = 322, so the device alone fills it.
    RecordPrinterNames(std::string(200, 'd').c_str(), std::string(250, 'p').c_str());
    // Removes the terminators left by the earlier calls, so the line ends correctly only if this
    // call writes its own.
    std::memset(line, 'x', sizeof line);
    FormatDevicePortLine(line, "%s on %s");
    // The line holds 99 characters and its terminator.
    EXPECT_EQ(std::string(line), std::string(99, 'd'));
}

}  // namespace
