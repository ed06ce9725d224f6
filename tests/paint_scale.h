// Whether Qt paints at a display scale below 1, for the tests that read the window's picture.
#pragma once

#include <QImage>
#include <QPainter>

// Qt 6.4's painter takes a device pixel ratio of at least 1: below scale 1 the window, sized in
// device pixels, shows the top-left part of its contents at their logical size, and a change
// is drawn again where it would lie at the scale, not where it was painted. A picture there
// cannot match one at the scale; where a painter takes the scale, the pictures are checked as
// at every other scale.
inline bool QtPaintsAtScale(qreal scale)
{
    QImage probe(1, 1, QImage::Format_RGB32);
    probe.setDevicePixelRatio(scale);
    const QPainter painter(&probe);
    return qFuzzyCompare(painter.deviceTransform().m11(), scale);
}
