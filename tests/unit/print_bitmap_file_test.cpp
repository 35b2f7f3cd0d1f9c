// Bitmap files written from DIBs made here, read back byte for byte.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <vector>

#include "bridge/system_guards.h"
#include "packed_dib.h"
#include "print/bitmap_file.h"
#include "print/dib.h"

using namespace tav;

namespace {

// Every test gets a new folder of its own, so a file found or missing there can only be the work
// of that test.
class BitmapFile : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = ::testing::TempDir() + "bmpXXXXXX";
        std::vector<char> buffer(pattern.begin(), pattern.end());
        // mkdtemp writes the chosen name over the X's, so it needs a writable copy that ends in a
        // zero byte.
        buffer.push_back(0);
        ASSERT_NE(mkdtemp(buffer.data()), nullptr);
        dir_ = buffer.data();
    }
    void TearDown() override { std::system(("rm -rf '" + dir_ + "'").c_str()); }

    std::string path(const char* name) const { return dir_ + "/" + name; }

    static std::vector<uint8_t> read(const std::string& name) {
        std::ifstream in(name, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    static bool exists(const std::string& name) {
        struct stat st;
        return stat(name.c_str(), &st) == 0;
    }

    std::string dir_;
};

// A DIB as the capture lays it out (packed_dib.h).
HGLOBAL makeDib(int32_t width, int32_t height, uint16_t bits, uint32_t sizeImage = 0, uint32_t compression = BI_RGB) {
    // With BI_RGB the block's size follows from the width, height and depth, and sizeImage is
    // merely what the header claims. With a run-length encoding sizeImage is the real number of
    // pixel bytes.
    BITMAPINFOHEADER h = tavtest::InfoHeader(width, height, bits);
    h.biCompression = compression;
    h.biSizeImage = sizeImage;
    return tavtest::PackedDib(h);
}

template <typename T>
T field(const std::vector<uint8_t>& bytes, size_t at) {
    T v;
    // The fields of the file header lie at offsets such as 2 and 10, which are not aligned for a
    // 32-bit read, so the bytes are copied out.
    std::memcpy(&v, bytes.data() + at, sizeof v);
    return v;
}

TEST_F(BitmapFile, FileIsTheFileHeaderThenTheBlock) {
    struct Case {
        const char* what;
        int32_t width, height;
        uint16_t bits;
        uint32_t fileSize, offBits;
    };
    // Rows are padded to 4 bytes and a colour table entry takes 4. One 24-bit pixel is 3 bytes,
    // padded to 4: 14 + 40 + 4 = 58. At 8 bits the table adds 1024, so the pixels start at 1078.
    // 33 pixels of 1 bit need 5 bytes, padded to 8, twice: 16. 5 pixels of 4 bits need 3 bytes,
    // padded to 4, three times: 12.
    const Case cases[] = {
        {"24 bits, 1 x 1: one padded row", 1, 1, 24, 58, 54},
        {"8 bits, 1 x 1: a colour table of 256 entries", 1, 1, 8, 1082, 1078},
        {"24 bits, 100 x 50", 100, 50, 24, 15054, 54},
        {"1 bit, 33 x 2", 33, 2, 1, 14 + 40 + 8 + 16, 62},
        {"4 bits, 5 x 3", 5, 3, 4, 14 + 40 + 64 + 12, 118},
    };
    for (const Case& c : cases) {
        GlobalBlock dib(makeDib(c.width, c.height, c.bits));
        const std::string name = path("picture.bmp");
        ASSERT_EQ(WriteBitmapFile(dib.get(), name.c_str()), BitmapWritten) << c.what;
        std::vector<uint8_t> file = read(name);
        ASSERT_EQ(file.size(), c.fileSize) << c.what;
        EXPECT_EQ(file[0], 'B');
        EXPECT_EQ(file[1], 'M');
        EXPECT_EQ(field<uint32_t>(file, 2), c.fileSize) << c.what;
        EXPECT_EQ(field<uint32_t>(file, 6), 0u) << c.what << ": both reserved words";
        EXPECT_EQ(field<uint32_t>(file, 10), c.offBits) << c.what;
        GlobalLockGuard lock(dib.get());
        // makeDib left biSizeImage at 0, yet file and block agree here because the writer puts the
        // computed size into the block before writing it.
        EXPECT_EQ(0, std::memcmp(file.data() + 14, lock.data(), c.fileSize - 14)) << c.what;
        EXPECT_EQ(field<uint32_t>(file, 14 + 20), c.fileSize - c.offBits) << c.what << ": biSizeImage";
    }
}

TEST_F(BitmapFile, WrongImageSizeIsRewrittenBeforeWriting) {
    // 3 pixels of 3 bytes make 9, padded to 12, and two rows make 24. The 9999 is only a claim in
    // the header; the block was allocated for 24 pixel bytes.
    GlobalBlock dib(makeDib(3, 2, 24, 9999));
    const std::string name = path("fixed.bmp");
    ASSERT_EQ(WriteBitmapFile(dib.get(), name.c_str()), BitmapWritten);
    std::vector<uint8_t> file = read(name);
    EXPECT_EQ(file.size(), 14u + 40 + 24);
    EXPECT_EQ(field<uint32_t>(file, 14 + 20), 24u);
    GlobalLockGuard lock(dib.get());
    uint32_t stored;
    std::memcpy(&stored, static_cast<uint8_t*>(lock.data()) + 20, 4);
    EXPECT_EQ(stored, 24u) << "the block itself carries the computed size";
}

TEST_F(BitmapFile, RunLengthEncodedImagesKeepTheirStoredSize) {
    // Computed from its dimensions this image would have 10000 pixel bytes. A run-length encoded
    // size cannot be computed that way, so the stored 10 has to decide, after a table of 1024
    // bytes.
    GlobalBlock dib(makeDib(100, 100, 8, 10, BI_RLE8));
    const std::string name = path("rle.bmp");
    ASSERT_EQ(WriteBitmapFile(dib.get(), name.c_str()), BitmapWritten);
    std::vector<uint8_t> file = read(name);
    EXPECT_EQ(file.size(), 14u + 40 + 1024 + 10);
    EXPECT_EQ(field<uint32_t>(file, 14 + 20), 10u);
}

TEST_F(BitmapFile, ExistingFileIsReplaced) {
    const std::string name = path("old.bmp");
    {
        std::ofstream out(name, std::ios::binary);
        // The old file is far longer than the new one, so bytes left at its end would show in the
        // size.
        out << std::string(100000, 'z');
    }
    GlobalBlock dib(makeDib(1, 1, 24));
    ASSERT_EQ(WriteBitmapFile(dib.get(), name.c_str()), BitmapWritten);
    EXPECT_EQ(read(name).size(), 58u);
}

TEST_F(BitmapFile, BlockIsLeftUnlocked) {
    GlobalBlock dib(makeDib(2, 2, 24));
    ASSERT_EQ(WriteBitmapFile(dib.get(), path("a.bmp").c_str()), BitmapWritten);
    // The low byte of GlobalFlags is the lock count; 0 means that every lock taken while writing
    // was released.
    EXPECT_EQ(GlobalFlags(dib.get()) & GMEM_LOCKCOUNT, 0u);
}

// These fail before a file is created: a missing folder is not made on the way, and an empty name
// and a folder's name cannot be opened. A null DIB has its own status and is found before the name
// is used.
TEST_F(BitmapFile, FailuresLeaveNoFile) {
    GlobalBlock dib(makeDib(1, 1, 24));
    EXPECT_EQ(WriteBitmapFile(dib.get(), path("missing/dir/x.bmp").c_str()), BitmapNotWritten);
    EXPECT_FALSE(exists(path("missing")));
    EXPECT_EQ(WriteBitmapFile(dib.get(), ""), BitmapNotWritten);
    EXPECT_EQ(WriteBitmapFile(dib.get(), dir_.c_str()), BitmapNotWritten) << "a directory's name";
    EXPECT_EQ(WriteBitmapFile(nullptr, path("none.bmp").c_str()), BitmapNoDib);
    EXPECT_FALSE(exists(path("none.bmp")));
}

TEST_F(BitmapFile, AFileAnotherHolderKeepsOpenWithoutSharingIsNotWritten) {
    // TAVRIN's status 6. The holder opens the file as another program would,
    // sharing it with nobody; the file keeps what it held.
    const std::string name = path("held.bmp");
    // Share mode 0 refuses any further opening. That "old" survives shows that the refused attempt
    // did not empty the file either.
    HANDLE held = CreateFileA(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    ASSERT_TRUE(WriteFile(held, "old", 3, &written, nullptr));
    GlobalBlock dib(makeDib(1, 1, 24));
    EXPECT_EQ(WriteBitmapFile(dib.get(), name.c_str()), BitmapNotWritten);
    EXPECT_EQ(read(name), (std::vector<uint8_t>{'o', 'l', 'd'}));
    CloseHandle(held);
    EXPECT_EQ(WriteBitmapFile(dib.get(), name.c_str()), BitmapWritten) << "once the holder has let it go";
    EXPECT_EQ(read(name).size(), 58u);
}

TEST_F(BitmapFile, FileCutShortIsNotWritten) {
    // The file system takes only the first bytes (a full disk does the same): a file cut
    // short is no picture, whatever part of it landed.
    struct Case {
        const char* what;
        rlim_t limit;
    };
    // 10 bytes end inside the 14-byte file header. 1000 let the header through and cut the block
    // of 15040 bytes that follows.
    const Case cases[] = {
        {"the file header cut short", 10},
        {"the pixels cut short", 1000},
    };
    GlobalBlock dib(makeDib(100, 50, 24));
    for (const Case& c : cases) {
        const std::string name = path("full.bmp");
        rlimit saved{};
        ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
        rlimit limited = saved;
        // Only the soft limit is lowered, because a process without privileges could not raise the
        // hard one again.
        limited.rlim_cur = c.limit;
        // Writing past the limit sends SIGXFSZ, which ends the process by default. Ignored, it
        // lets the write come back short or failed, which is the case to test.
        auto previous = std::signal(SIGXFSZ, SIG_IGN);
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
        const uint16_t status = WriteBitmapFile(dib.get(), name.c_str());
        // Limit and signal are put back before anything is checked, so that the test program's own
        // output is not cut by them.
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, previous);
        EXPECT_EQ(status, BitmapNotWritten) << c.what;
        EXPECT_EQ(read(name).size(), c.limit) << c.what << ": the file is left as far as it was written";
        EXPECT_EQ(GlobalFlags(dib.get()) & GMEM_LOCKCOUNT, 0u) << c.what;
    }
}

TEST_F(BitmapFile, RefusedWriteIsNotWritten) {
    // The system refuses one of the two writes, or takes only part of it, while the other
    // would go through: a file without its whole header is no more a picture than one
    // without its pixels, and nothing is written behind a header that did not land.
    struct Case {
        const char* what;
        int nth;
        DWORD kept;
        size_t fileSize;
    };
    // The first write is the 14-byte file header, the second the whole block. Keeping 100 bytes of
    // the second gives 14 + 100 = 114. A header cut at 6 leaves a file of 6, which shows that the
    // second write was not tried.
    const Case cases[] = {
        {"the file header refused", 1, 0, 0},
        {"the file header cut short", 1, 6, 6},
        {"the pixels refused", 2, 0, 14},
        {"the pixels cut short", 2, 100, 114},
    };
    GlobalBlock dib(makeDib(100, 50, 24));
    for (const Case& c : cases) {
        const std::string name = path("refused.bmp");
        NativeFailWriteFileAfter(c.nth, c.kept);
        const uint16_t status = WriteBitmapFile(dib.get(), name.c_str());
        // 0 disarms the failure, so that the next case starts with writes that work.
        NativeFailWriteFileAfter(0);
        EXPECT_EQ(status, BitmapNotWritten) << c.what;
        EXPECT_EQ(read(name).size(), c.fileSize) << c.what << ": the file is left as far as it was written";
        EXPECT_EQ(GlobalFlags(dib.get()) & GMEM_LOCKCOUNT, 0u) << c.what;
    }
}

TEST_F(BitmapFile, NeverReadsPastTheBlock) {
    // A header that claims more rows than the block holds.
    GlobalBlock dib(makeDib(10, 10, 24));
    {
        GlobalLockGuard lock(dib.get());
        int32_t height = 1000;
        // Height lies at byte 8 of the info header. The block was made for 10 rows of 32 bytes,
        // 320 in all, and now claims 32000.
        std::memcpy(static_cast<uint8_t*>(lock.data()) + 8, &height, 4);
    }
    // The claim is found out after the block has been locked, so the lock count is checked as
    // well.
    EXPECT_EQ(WriteBitmapFile(dib.get(), path("short.bmp").c_str()), BitmapNotLocked);
    EXPECT_EQ(GlobalFlags(dib.get()) & GMEM_LOCKCOUNT, 0u);
}

}  // namespace
