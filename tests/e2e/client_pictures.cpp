// The client area's expected pictures, from the opening layout and the first picture.
#include "tests/e2e/client_pictures.h"

#include "tests/opening_layout.h"
#include "ui/form1_definition.h"

#include <QGuiApplication>
#include <QPalette>
#include <QStringList>

namespace e2e {
namespace {

using opening::PaneHeight;
using opening::PaneTop;
using ui::BarWidth;

QString Hex(QRgb colour)
{
    return QStringLiteral("#%1").arg(colour & 0xFFFFFFu, 6, 16, QLatin1Char('0'));
}

// Copies columns [from, from + width) of `source` into [to, to + newWidth) of `target`,
// widening or narrowing the uniform middle: a pane's picture keeps its edges as it is resized.
void Resized(const QImage& source, int from, int width, QImage& target, int to, int newWidth, int top, int bottom)
{
    constexpr int Edge = 4;
    for (int x = 0; x < newWidth; ++x) {
        int sourceX = from + Edge;
        if (x < Edge)
            sourceX = from + x;
        else if (newWidth - 1 - x < Edge)
            sourceX = from + width - (newWidth - x);
        for (int y = top; y <= bottom; ++y)
            target.setPixel(to + x, y, source.pixel(sourceX, y));
    }
}

} // namespace

QRgb ButtonFace()
{
    return QGuiApplication::palette().color(QPalette::Button).rgb();
}

QString CheckFirstShowLayout(const QImage& client, QRgb bar)
{
    if (client.size() != QSize(opening::ClientWidth(), opening::ClientHeight()))
        return QStringLiteral("the client area could not be read");
    const QRgb base = QGuiApplication::palette().color(QPalette::Base).rgb();
    const QRgb background = client.pixel(0, 0);
    const int width = client.width();
    const int paneBottom = PaneTop + PaneHeight() - 1;
    const int stripTop = client.height() - opening::StripHeight();

    // Maximal runs of the list's interior colour along one row, as "first-last" pairs.
    const auto interiorRuns = [&](int y) {
        QStringList runs;
        for (int x = 0; x < width; ++x) {
            if (client.pixel(x, y) != base)
                continue;
            const int first = x;
            while (x + 1 < width && client.pixel(x + 1, y) == base)
                ++x;
            runs << QStringLiteral("%1-%2").arg(first).arg(x);
        }
        return runs.join(QLatin1Char(' '));
    };
    const auto rowIs = [&](int y, auto accept) {
        for (int x = 0; x < width; ++x)
            if (!accept(client.pixel(x, y)))
                return false;
        return true;
    };

    for (int y = PaneTop; y <= paneBottom; ++y)
        for (int x = opening::LeftWidth(); x < opening::LeftWidth() + BarWidth; ++x)
            if (client.pixel(x, y) != bar)
                return QStringLiteral("the bar is %1 at (%2, %3), expected %4")
                    .arg(Hex(client.pixel(x, y)))
                    .arg(x)
                    .arg(y)
                    .arg(Hex(bar));
    // Inside each list a frame of one pixel around the interior.
    const int middle = PaneTop + PaneHeight() / 2;
    const QString expectedRuns = QStringLiteral("1-%1 %2-%3")
                                     .arg(opening::LeftWidth() - 2)
                                     .arg(opening::LeftWidth() + BarWidth + 1)
                                     .arg(width - 2);
    if (interiorRuns(middle) != expectedRuns)
        return QStringLiteral("row %1 shows the lists' interiors at %2, expected %3")
            .arg(middle)
            .arg(interiorRuns(middle), expectedRuns);
    // The first run of the interior colour down one column.
    const auto interiorRows = [&](int x) {
        int first = 0;
        while (first < client.height() && client.pixel(x, first) != base)
            ++first;
        int last = first;
        while (last + 1 < client.height() && client.pixel(x, last + 1) == base)
            ++last;
        return QStringLiteral("%1-%2").arg(first).arg(last);
    };
    const QString expectedRows = QStringLiteral("%1-%2").arg(PaneTop + 1).arg(paneBottom - 1);
    for (const int x : {opening::LeftWidth() / 2, (opening::LeftWidth() + width) / 2})
        if (interiorRows(x) != expectedRows)
            return QStringLiteral("column %1 shows a list's interior on rows %2, expected %3")
                .arg(x)
                .arg(interiorRows(x), expectedRows);
    const auto isBackground = [&](QRgb colour) { return colour == background; };
    const auto isNotBackground = [&](QRgb colour) { return colour != background; };
    if (!rowIs(0, isBackground) || !rowIs(paneBottom + 1, isBackground))
        return QStringLiteral("rows 0 and %1 should be free").arg(paneBottom + 1);
    if (!rowIs(stripTop, isNotBackground) || !rowIs(client.height() - 1, isNotBackground))
        return QStringLiteral("the strip's border should run along rows %1 and %2")
            .arg(stripTop)
            .arg(client.height() - 1);
    return {};
}

QImage LaidOut(const QImage& firstShow, int width, int leftWidth, QRgb bar)
{
    QImage image(width, firstShow.height(), QImage::Format_RGB32);
    const int paneBottom = PaneTop + PaneHeight() - 1;
    Resized(firstShow, 0, firstShow.width(), image, 0, width, 0, PaneTop - 1);
    Resized(firstShow, 0, firstShow.width(), image, 0, width, paneBottom + 1, firstShow.height() - 1);
    Resized(firstShow, 0, opening::LeftWidth(), image, 0, leftWidth, PaneTop, paneBottom);
    const int rightLeft = opening::RightLeft();
    Resized(firstShow, rightLeft, firstShow.width() - rightLeft, image, leftWidth + BarWidth,
            width - leftWidth - BarWidth, PaneTop, paneBottom);
    for (int y = PaneTop; y <= paneBottom; ++y)
        for (int x = leftWidth; x < leftWidth + BarWidth; ++x)
            image.setPixel(x, y, bar);
    return image;
}

QImage Dragging(const QImage& firstShow, int barLeft)
{
    QImage image = firstShow;
    const QRgb background = firstShow.pixel(0, 0);
    for (int y = PaneTop; y < PaneTop + PaneHeight(); ++y) {
        for (int x = opening::LeftWidth(); x < opening::RightLeft(); ++x)
            image.setPixel(x, y, background);
        for (int x = barLeft; x < barLeft + BarWidth; ++x)
            image.setPixel(x, y, MidGrey);
    }
    return image;
}

QImage SplitCursorPicture(int factor)
{
    const forms::CursorPicture& cursor = ui::SplitCursor();
    QImage picture(cursor.size * factor, cursor.size * factor, QImage::Format_ARGB32);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            const char pixel = cursor.rows[static_cast<std::size_t>(y / factor)][static_cast<std::size_t>(x / factor)];
            picture.setPixel(x, y,
                             pixel == '#'   ? qRgb(0, 0, 0)
                             : pixel == 'o' ? qRgb(255, 255, 255)
                                            : qRgba(0, 0, 0, 0));
        }
    return picture;
}

} // namespace e2e
