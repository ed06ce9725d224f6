// The icon files written at build time, read back with a reader of the test's own: the .ico
// file's two 16-colour images with their masks, the Windows resources made from them, and the
// PNG files, each pixel against the window icon's data.
#include "ui/form1_definition.h"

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

qsizetype EntryAt(int index)
{
    return IcoHeader + IcoEntry * index;
}

const forms::IconImage& DataImage(int index)
{
    return ui::Form1Icon()[static_cast<std::size_t>(index)];
}

char DataPixel(const forms::IconImage& image, int x, int y)
{
    return image.rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)];
}

// Rows of a Windows bitmap are padded to whole 32-bit words.
qsizetype RowBytes(int width, int bitsPerPixel)
{
    return (width * bitsPerPixel + 31) / 32 * 4;
}

} // namespace

class IconFilesTest : public QObject {
    Q_OBJECT

private slots:
    void icoHoldsTwoImagesBackToBack();
    void icoImage_data();
    void icoImage();
    void resourcesHoldTheIcoImagesUnderTheirIds();
    void pngMatchesTheData_data();
    void pngMatchesTheData();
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
    const forms::IconImage& data = DataImage(index);
    QCOMPARE(data.size, size);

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
    for (int i = 0; i < 16; ++i) {
        const qsizetype at = bitmap + BitmapHeader + 4 * i;
        const std::uint32_t rgb = U8(ico, at + 2) << 16 | U8(ico, at + 1) << 8 | U8(ico, at);
        QCOMPARE(rgb, forms::StandardPalette[static_cast<std::size_t>(i)]);
    }

    // Rows run bottom up. A transparent pixel is colour 0 with its mask bit set, so that the
    // screen shows through unchanged.
    const qsizetype colours = bitmap + BitmapHeader + PaletteBytes;
    const qsizetype mask = colours + colourRow * size;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const int row = size - 1 - y;
            const std::uint32_t pair = U8(ico, colours + row * colourRow + x / 2);
            const std::uint32_t colour = x % 2 == 0 ? pair >> 4 : pair & 0xFu;
            const bool transparent = (U8(ico, mask + row * maskRow + x / 8) >> (7 - x % 8) & 1u) != 0;
            const char pixel = DataPixel(data, x, y);
            const auto expected = forms::PaletteIndex(pixel);
            QVERIFY2(transparent == !expected, qPrintable(QStringLiteral("mask at %1,%2").arg(x).arg(y)));
            QVERIFY2(colour == expected.value_or(0), qPrintable(QStringLiteral("colour at %1,%2").arg(x).arg(y)));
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

void IconFilesTest::pngMatchesTheData_data()
{
    QTest::addColumn<int>("index");
    QTest::newRow("32 x 32") << 0;
    QTest::newRow("16 x 16") << 1;
}

void IconFilesTest::pngMatchesTheData()
{
    QFETCH(int, index);
    const forms::IconImage& data = DataImage(index);
    const QImage png(QStringLiteral(SPLITPANES_ICON_DIR "/splitpanes-%1.png").arg(data.size));
    QCOMPARE(png.size(), QSize(data.size, data.size));
    QVERIFY(png.hasAlphaChannel());
    for (int y = 0; y < data.size; ++y)
        for (int x = 0; x < data.size; ++x) {
            const auto expected = forms::PaletteIndex(DataPixel(data, x, y));
            const QRgb pixel = png.pixel(x, y);
            if (!expected)
                QVERIFY2(qAlpha(pixel) == 0, qPrintable(QStringLiteral("at %1,%2").arg(x).arg(y)));
            else
                QVERIFY2(pixel == (0xFF000000u | forms::StandardPalette[*expected]),
                         qPrintable(QStringLiteral("at %1,%2").arg(x).arg(y)));
        }
}

QTEST_GUILESS_MAIN(IconFilesTest)
#include "tst_icon_files.moc"
