// The icon files written at build time, read back with a reader of the test's own: the .ico
// file's two 16-colour images with their masks, the Windows resources made from them, and the
// PNG files at every size, known pixels of each against colours written out here.
#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QTest>

#include <cstdint>

namespace {

QByteArray ReadIconFile(const QString& name)
{
    QFile file(QStringLiteral(SPLITPANES_ICON_DIR "/") + name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QImage ReadPng(int size)
{
    return QImage(QStringLiteral(SPLITPANES_ICON_DIR "/splitpanes-%1.png").arg(size));
}

// Little-endian fields, as the Windows formats store them.
std::uint32_t U8(const QByteArray& bytes, qsizetype at)
{
    return static_cast<std::uint8_t>(bytes.at(at));
}
std::uint32_t U16(const QByteArray& bytes, qsizetype at)
{
    return U8(bytes, at) | U8(bytes, at + 1) << 8;
}
std::uint32_t U32(const QByteArray& bytes, qsizetype at)
{
    return U16(bytes, at) | U16(bytes, at + 2) << 16;
}

constexpr qsizetype IcoHeader = 6;
constexpr qsizetype IcoEntry = 16;
constexpr qsizetype GroupEntry = 14;
constexpr qsizetype BitmapHeader = 40;
constexpr qsizetype PaletteBytes = 16 * 4;

// The standard 16-colour palette, as 0xRRGGBB: black, the dark colours, light grey, dark grey
// and the bright colours.
constexpr std::uint32_t StandardColours[16] = {
    0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0xC0C0C0,
    0x808080, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF,
};

// The icon's colours as PNG pixels.
constexpr QRgb Transparent = 0x00000000;
constexpr QRgb Magenta = 0xFF800080; // the wedge's outline
constexpr QRgb Blue = 0xFF0000FF;    // its body
constexpr QRgb White = 0xFFFFFFFF;   // the light along its top edge
constexpr QRgb LightGrey = 0xFFC0C0C0;
constexpr QRgb DarkGrey = 0xFF808080; // its shadow

qsizetype EntryAt(int index)
{
    return IcoHeader + IcoEntry * index;
}

// Rows of a Windows bitmap are padded to whole 32-bit words.
qsizetype RowBytes(int width, int bitsPerPixel)
{
    return (width * bitsPerPixel + 31) / 32 * 4;
}

// A transparent pixel has no colour worth comparing.
bool SameColour(QRgb pixel, QRgb expected)
{
    return qAlpha(expected) == 0 ? qAlpha(pixel) == 0 : pixel == expected;
}

} // namespace

class IconFilesTest : public QObject {
    Q_OBJECT

private slots:
    void icoHoldsTwoImagesBackToBack();
    void icoImage_data();
    void icoImage();
    void resourcesHoldTheIcoImagesUnderTheirIds();
    void pngHasItsSize_data();
    void pngHasItsSize();
    void pngKnownPixels_data();
    void pngKnownPixels();
    void launcherPngIsAnImageGrownWhole_data();
    void launcherPngIsAnImageGrownWhole();
};

void IconFilesTest::icoHoldsTwoImagesBackToBack()
{
    const QByteArray ico = ReadIconFile(QStringLiteral("splitpanes.ico"));
    QVERIFY(ico.size() > EntryAt(2));
    QCOMPARE(U16(ico, 0), 0u); // reserved
    QCOMPARE(U16(ico, 2), 1u); // an icon, not a cursor
    QCOMPARE(U16(ico, 4), 2u);
    const std::uint32_t first = U32(ico, EntryAt(0) + 12);
    const std::uint32_t second = U32(ico, EntryAt(1) + 12);
    QCOMPARE(first, static_cast<std::uint32_t>(EntryAt(2)));
    QCOMPARE(second, first + U32(ico, EntryAt(0) + 8));
    QCOMPARE(std::uint32_t(ico.size()), second + U32(ico, EntryAt(1) + 8));
}

void IconFilesTest::icoImage_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("size");
    QTest::newRow("32 x 32 first") << 0 << 32;
    QTest::newRow("16 x 16 second") << 1 << 16;
}

void IconFilesTest::icoImage()
{
    QFETCH(int, index);
    QFETCH(int, size);
    const QByteArray ico = ReadIconFile(QStringLiteral("splitpanes.ico"));
    QVERIFY(ico.size() > EntryAt(2));

    const qsizetype entry = EntryAt(index);
    QCOMPARE(U8(ico, entry), std::uint32_t(size));     // width
    QCOMPARE(U8(ico, entry + 1), std::uint32_t(size)); // height
    QCOMPARE(U8(ico, entry + 2), 16u);                 // colours
    QCOMPARE(U16(ico, entry + 4), 1u);                 // planes
    QCOMPARE(U16(ico, entry + 6), 4u);                 // bits per pixel
    const qsizetype colourRow = RowBytes(size, 4);
    const qsizetype maskRow = RowBytes(size, 1);
    const qsizetype length = BitmapHeader + PaletteBytes + (colourRow + maskRow) * size;
    QCOMPARE(U32(ico, entry + 8), std::uint32_t(length));
    const qsizetype bitmap = U32(ico, entry + 12);
    QVERIFY(bitmap + length <= ico.size());

    QCOMPARE(U32(ico, bitmap), std::uint32_t(BitmapHeader));
    QCOMPARE(U32(ico, bitmap + 4), std::uint32_t(size));
    QCOMPARE(U32(ico, bitmap + 8), std::uint32_t(2 * size)); // colour rows and mask rows
    QCOMPARE(U16(ico, bitmap + 12), 1u);
    QCOMPARE(U16(ico, bitmap + 14), 4u);
    QCOMPARE(U32(ico, bitmap + 16), 0u); // uncompressed
    std::uint32_t palette[16] = {};
    for (int i = 0; i < 16; ++i) {
        const qsizetype at = bitmap + BitmapHeader + 4 * i;
        palette[i] = U8(ico, at + 2) << 16 | U8(ico, at + 1) << 8 | U8(ico, at);
        QCOMPARE(palette[i], StandardColours[i]);
    }

    // Rows run bottom up. A transparent pixel is colour 0 with its mask bit set, so that the
    // screen shows through unchanged. Each pixel is the PNG file's, whose own pixels are
    // checked below.
    const QImage png = ReadPng(size);
    QCOMPARE(png.size(), QSize(size, size));
    const qsizetype colours = bitmap + BitmapHeader + PaletteBytes;
    const qsizetype mask = colours + colourRow * size;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const int row = size - 1 - y;
            const std::uint32_t pair = U8(ico, colours + row * colourRow + x / 2);
            const std::uint32_t colour = x % 2 == 0 ? pair >> 4 : pair & 0xFu;
            const bool transparent = (U8(ico, mask + row * maskRow + x / 8) >> (7 - x % 8) & 1u) != 0;
            const QRgb expected = png.pixel(x, y);
            QVERIFY2(transparent == (qAlpha(expected) == 0), qPrintable(QStringLiteral("mask at %1,%2").arg(x).arg(y)));
            const QRgb shown = transparent ? Transparent : 0xFF000000u | palette[colour];
            QVERIFY2(SameColour(shown, expected) && (!transparent || colour == 0),
                     qPrintable(QStringLiteral("colour at %1,%2").arg(x).arg(y)));
        }
}

// What a Windows build compiles into the program file: icon group 1 naming images 30001
// (32 x 32) and 30002 (16 x 16), each the same bytes as the .ico file's image.
void IconFilesTest::resourcesHoldTheIcoImagesUnderTheirIds()
{
    const QByteArray ico = ReadIconFile(QStringLiteral("splitpanes.ico"));
    const QByteArray group = ReadIconFile(QStringLiteral("icon-group-1.bin"));
    QVERIFY(ico.size() > EntryAt(2));
    QCOMPARE(group.size(), IcoHeader + 2 * GroupEntry);
    QCOMPARE(group.left(IcoHeader), ico.left(IcoHeader));

    const QString script = QString::fromLatin1(ReadIconFile(QStringLiteral("splitpanes.rc")));
    QVERIFY2(script.contains(QRegularExpression(QStringLiteral("^1 14 \"[^\"]*/icon-group-1.bin\""),
                                                QRegularExpression::MultilineOption)),
             qPrintable(script));

    const std::uint32_t ids[] = {30001, 30002};
    for (int index = 0; index < 2; ++index) {
        const std::uint32_t id = ids[index];
        const qsizetype entry = EntryAt(index);
        const qsizetype groupEntry = IcoHeader + GroupEntry * index;
        // The same fields as the .ico entry, up to the byte count; then the image's id.
        QCOMPARE(group.mid(groupEntry, 12), ico.mid(entry, 12));
        QCOMPARE(U16(group, groupEntry + 12), id);

        const QString image = QStringLiteral("icon-%1.dib").arg(id);
        QCOMPARE(ReadIconFile(image), ico.mid(U32(ico, entry + 12), U32(ico, entry + 8)));
        // Resource type 3 is an icon image.
        QVERIFY2(script.contains(QRegularExpression(QStringLiteral("^%1 3 \"[^\"]*/%2\"").arg(id).arg(image),
                                                    QRegularExpression::MultilineOption)),
                 qPrintable(script));
    }
}

void IconFilesTest::pngHasItsSize_data()
{
    QTest::addColumn<int>("size");
    for (const int size : {16, 32, 48, 64, 128, 256})
        QTest::addRow("%d x %d", size, size) << size;
}

void IconFilesTest::pngHasItsSize()
{
    QFETCH(int, size);
    const QImage png = ReadPng(size);
    QCOMPARE(png.size(), QSize(size, size));
    QVERIFY(png.hasAlphaChannel());
}

// A few pixels of each size: the wedge's tip, its shadow, its light and its body, and where
// the tips of its wings end. In the grown images, both ends of a grown pixel and the pixel
// after it.
void IconFilesTest::pngKnownPixels_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<QPoint>("at");
    QTest::addColumn<QRgb>("expected");

    QTest::newRow("16 tip") << 16 << QPoint(0, 0) << Magenta;
    QTest::newRow("16 right of the tip") << 16 << QPoint(1, 0) << Transparent;
    QTest::newRow("16 below the tip") << 16 << QPoint(0, 1) << Transparent;
    QTest::newRow("16 grey inside the light") << 16 << QPoint(3, 4) << LightGrey;
    QTest::newRow("16 light") << 16 << QPoint(5, 4) << White;
    QTest::newRow("16 body") << 16 << QPoint(4, 5) << Blue;
    QTest::newRow("16 bottom wing's shadow") << 16 << QPoint(7, 15) << DarkGrey;
    QTest::newRow("16 past the bottom wing") << 16 << QPoint(8, 15) << Transparent;

    QTest::newRow("32 tip") << 32 << QPoint(0, 0) << Magenta;
    QTest::newRow("32 right of the tip") << 32 << QPoint(1, 0) << Transparent;
    QTest::newRow("32 shadow left, not above") << 32 << QPoint(0, 2) << DarkGrey;
    QTest::newRow("32 above the shadow") << 32 << QPoint(2, 0) << Transparent;
    QTest::newRow("32 light") << 32 << QPoint(2, 2) << White;
    QTest::newRow("32 body") << 32 << QPoint(15, 15) << Blue;
    QTest::newRow("32 right wing's shadow") << 32 << QPoint(30, 17) << DarkGrey;
    QTest::newRow("32 past the right wing") << 32 << QPoint(31, 17) << Transparent;
    QTest::newRow("32 bottom wing's shadow") << 32 << QPoint(15, 31) << DarkGrey;
    QTest::newRow("32 past the bottom wing") << 32 << QPoint(16, 31) << Transparent;

    // Grown three times from the 16 x 16 image.
    QTest::newRow("48 tip") << 48 << QPoint(0, 0) << Magenta;
    QTest::newRow("48 tip's far corner") << 48 << QPoint(2, 2) << Magenta;
    QTest::newRow("48 right of the tip") << 48 << QPoint(3, 0) << Transparent;
    QTest::newRow("48 outline before the grey") << 48 << QPoint(8, 12) << Magenta;
    QTest::newRow("48 grey inside the light") << 48 << QPoint(9, 12) << LightGrey;
    QTest::newRow("48 grey's far corner") << 48 << QPoint(11, 14) << LightGrey;
    QTest::newRow("48 light") << 48 << QPoint(15, 12) << White;
    QTest::newRow("48 bottom wing's shadow") << 48 << QPoint(23, 47) << DarkGrey;
    QTest::newRow("48 past the bottom wing") << 48 << QPoint(24, 47) << Transparent;

    // Grown twice, four and eight times from the 32 x 32 image.
    QTest::newRow("64 tip") << 64 << QPoint(0, 0) << Magenta;
    QTest::newRow("64 tip's far corner") << 64 << QPoint(1, 1) << Magenta;
    QTest::newRow("64 right of the tip") << 64 << QPoint(2, 0) << Transparent;
    QTest::newRow("64 shadow") << 64 << QPoint(1, 5) << DarkGrey;
    QTest::newRow("64 outline before the light") << 64 << QPoint(3, 4) << Magenta;
    QTest::newRow("64 light") << 64 << QPoint(4, 4) << White;
    QTest::newRow("64 body") << 64 << QPoint(30, 30) << Blue;
    QTest::newRow("64 right wing's shadow") << 64 << QPoint(61, 35) << DarkGrey;
    QTest::newRow("64 past the right wing") << 64 << QPoint(62, 34) << Transparent;
    QTest::newRow("64 bottom wing's shadow") << 64 << QPoint(31, 63) << DarkGrey;
    QTest::newRow("64 past the bottom wing") << 64 << QPoint(32, 62) << Transparent;

    QTest::newRow("128 tip") << 128 << QPoint(0, 0) << Magenta;
    QTest::newRow("128 tip's far corner") << 128 << QPoint(3, 3) << Magenta;
    QTest::newRow("128 right of the tip") << 128 << QPoint(4, 0) << Transparent;
    QTest::newRow("128 outline before the light") << 128 << QPoint(7, 8) << Magenta;
    QTest::newRow("128 light") << 128 << QPoint(8, 8) << White;
    QTest::newRow("128 light's far corner") << 128 << QPoint(11, 11) << White;
    QTest::newRow("128 body") << 128 << QPoint(60, 60) << Blue;
    QTest::newRow("128 right wing's shadow") << 128 << QPoint(123, 68) << DarkGrey;
    QTest::newRow("128 past the right wing") << 128 << QPoint(124, 68) << Transparent;
    QTest::newRow("128 bottom wing's shadow") << 128 << QPoint(63, 127) << DarkGrey;
    QTest::newRow("128 past the bottom wing") << 128 << QPoint(64, 127) << Transparent;

    QTest::newRow("256 tip") << 256 << QPoint(0, 0) << Magenta;
    QTest::newRow("256 tip's far corner") << 256 << QPoint(7, 7) << Magenta;
    QTest::newRow("256 right of the tip") << 256 << QPoint(8, 0) << Transparent;
    QTest::newRow("256 outline before the light") << 256 << QPoint(15, 16) << Magenta;
    QTest::newRow("256 light") << 256 << QPoint(16, 16) << White;
    QTest::newRow("256 light's far corner") << 256 << QPoint(23, 23) << White;
    QTest::newRow("256 outline after the light") << 256 << QPoint(24, 16) << Magenta;
    QTest::newRow("256 body") << 256 << QPoint(120, 120) << Blue;
    QTest::newRow("256 right wing's shadow") << 256 << QPoint(247, 143) << DarkGrey;
    QTest::newRow("256 past the right wing") << 256 << QPoint(248, 136) << Transparent;
    QTest::newRow("256 bottom wing's shadow") << 256 << QPoint(127, 255) << DarkGrey;
    QTest::newRow("256 past the bottom wing") << 256 << QPoint(128, 255) << Transparent;
}

void IconFilesTest::pngKnownPixels()
{
    QFETCH(int, size);
    QFETCH(QPoint, at);
    QFETCH(QRgb, expected);
    const QImage png = ReadPng(size);
    QCOMPARE(png.size(), QSize(size, size));
    const QRgb pixel = png.pixel(at);
    QVERIFY2(SameColour(pixel, expected), qPrintable(QStringLiteral("%1, expected %2")
                                                         .arg(pixel, 8, 16, QLatin1Char('0'))
                                                         .arg(expected, 8, 16, QLatin1Char('0'))));
}

// Every pixel of a launcher's size is the pixel of the window icon's image that it grows from,
// each a square of whole pixels, so that the picture stays sharp.
void IconFilesTest::launcherPngIsAnImageGrownWhole_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("from");
    QTest::newRow("48 from 16") << 48 << 16;
    QTest::newRow("64 from 32") << 64 << 32;
    QTest::newRow("128 from 32") << 128 << 32;
    QTest::newRow("256 from 32") << 256 << 32;
}

void IconFilesTest::launcherPngIsAnImageGrownWhole()
{
    QFETCH(int, size);
    QFETCH(int, from);
    const QImage png = ReadPng(size);
    const QImage source = ReadPng(from);
    QCOMPARE(png.size(), QSize(size, size));
    QCOMPARE(source.size(), QSize(from, from));
    const int scale = size / from;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            QVERIFY2(SameColour(png.pixel(x, y), source.pixel(x / scale, y / scale)),
                     qPrintable(QStringLiteral("at %1,%2").arg(x).arg(y)));
}

QTEST_GUILESS_MAIN(IconFilesTest)
#include "tst_icon_files.moc"
