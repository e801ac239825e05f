#pragma once

#include <QPointF>

// One stroke segment of a drawing, in the drawing area's coordinates.
struct TAsDrawPoint {
    QPointF OldPoint;
    QPointF NewPoint;
};
