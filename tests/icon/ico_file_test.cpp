// The Windows icon file made from the rendered bitmaps: its directory byte by
// byte, its refusals, and a real file read back by Qt's own icon reader.

#include <gtest/gtest.h>

#include <QBuffer>
#include <QColor>
#include <QImage>
#include <QImageReader>
#include <cstdint>
#include <string>
#include <vector>

#include "IcoFile.h"

namespace {

// The cast to unsigned char keeps bytes above 127 from turning negative. A position past the end
// makes at() throw, so a file that is too short fails the test instead of being read beyond its
// end.
unsigned U8(const std::string& bytes, size_t at) { return static_cast<unsigned char>(bytes.at(at)); }
// The low byte comes first: 0x2C followed by 0x01 reads as 0x012C, which is 300.
unsigned U16(const std::string& bytes, size_t at) { return U8(bytes, at) | U8(bytes, at + 1) << 8; }
uint32_t U32(const std::string& bytes, size_t at) { return U16(bytes, at) | uint32_t{U16(bytes, at + 2)} << 16; }

// Encodes a square of one colour in memory, so the reader test needs no image files on disk.
std::string Png(int size, const QColor& colour) {
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes.toStdString();
}

}  // namespace

TEST(IcoFile, DirectoryDescribesEveryImageInOrderAndThePngsFollowIt) {
    // The lengths 7, 300 and 3 all differ, and 300 does not fit in one byte, so a swapped or
    // shortened length field would show.
    const std::vector<IcoImage> images = {{16, "sixteen"}, {48, std::string(300, 'x')}, {256, "big"}};
    std::string ico;
    ASSERT_EQ(BuildIco(images, &ico), IcoResult::Ok);
    ASSERT_EQ(ico.size(), 6u + 3 * 16 + 7 + 300 + 3);
    EXPECT_EQ(U16(ico, 0), 0u);
    EXPECT_EQ(U16(ico, 2), 1u) << "type 1 is an icon";
    EXPECT_EQ(U16(ico, 4), 3u);
    const unsigned edges[] = {16, 48, 0};  // 256 is written as 0
    // The first image starts right after the header and three entries, at 54. Adding each length
    // gives 61 for the second and 361 for the third, and the file ends at 364.
    size_t expectedOffset = 6 + 3 * 16;
    for (size_t i = 0; i < images.size(); ++i) {
        SCOPED_TRACE(i);
        const size_t entry = 6 + 16 * i;
        EXPECT_EQ(U8(ico, entry), edges[i]);
        EXPECT_EQ(U8(ico, entry + 1), edges[i]);
        EXPECT_EQ(U8(ico, entry + 2), 0u);
        EXPECT_EQ(U8(ico, entry + 3), 0u);
        EXPECT_EQ(U16(ico, entry + 4), 1u);
        EXPECT_EQ(U16(ico, entry + 6), 32u);
        EXPECT_EQ(U32(ico, entry + 8), images[i].png.size());
        EXPECT_EQ(U32(ico, entry + 12), expectedOffset);
        EXPECT_EQ(ico.substr(expectedOffset, images[i].png.size()), images[i].png);
        expectedOffset += images[i].png.size();
    }
}

TEST(IcoFile, RefusesWhatTheFileCannotHoldAndLeavesNothing) {
    struct Case {
        std::vector<IcoImage> images;
        IcoResult result;
    };
    // 257 would become 1 if it were cut to one byte, and a good image before it does not save the
    // list. The count field has 16 bits and ends at 65535, so 65536 images are one too many.
    const Case cases[] = {
        {{}, IcoResult::NoImages},
        {{{0, "png"}}, IcoResult::BadSize},
        {{{-16, "png"}}, IcoResult::BadSize},
        {{{16, "png"}, {257, "png"}}, IcoResult::BadSize},
        {std::vector<IcoImage>(65536, IcoImage{16, "p"}), IcoResult::TooLarge},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.images.size());
        // Old text in the output shows that a refusal clears it, so a caller cannot write a stale
        // icon by mistake.
        std::string ico = "left over";
        EXPECT_EQ(BuildIco(c.images, &ico), c.result);
        EXPECT_TRUE(ico.empty());
    }
    std::string ico;
    EXPECT_EQ(BuildIco({{1, "p"}, {256, "p"}}, &ico), IcoResult::Ok) << "both ends of the edge are allowed";
}

TEST(IcoFile, QtsIconReaderReadsEveryImageBack) {
    std::string ico;
    // These have to be real PNGs, because Qt decodes them here; the directory test gets by with
    // plain text.
    ASSERT_EQ(BuildIco({{16, Png(16, Qt::red)}, {32, Png(32, Qt::blue)}, {256, Png(256, Qt::green)}}, &ico),
              IcoResult::Ok);
    // The buffer reads from this array through a pointer, so the array must live as long as the
    // reader does.
    QByteArray bytes = QByteArray::fromStdString(ico);
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "ico");
    ASSERT_TRUE(reader.canRead()) << reader.errorString().toStdString();
    ASSERT_EQ(reader.imageCount(), 3);
    const struct {
        int size;
        QColor colour;
    } expected[] = {{16, Qt::red}, {32, Qt::blue}, {256, Qt::green}};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(reader.jumpToImage(i));
        const QImage image = reader.read();
        ASSERT_FALSE(image.isNull()) << reader.errorString().toStdString();
        // The 256 image has 0 as its edge in the directory and must still come back 256 wide.
        EXPECT_EQ(image.size(), QSize(expected[i].size, expected[i].size));
        // PNG loses nothing, so the middle pixel can be compared exactly.
        EXPECT_EQ(image.pixelColor(expected[i].size / 2, expected[i].size / 2), expected[i].colour);
    }
}
