#pragma once

#include <QImage>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <optional>

// Label size as a TSPL "SIZE" line gave it. Unit is "mm", "inch" (no unit written) or
// "dot".
struct TTsplSize {
    double Width = 0;
    double Height = 0;
    QString Unit;
};

// A TSPL "DIRECTION d,m" line: d = 0 or 1, m = 0 (normal) or 1 (mirror image).
struct TTsplDirection {
    int Direction = 0;
    int Mirror = 0;
};

// One job as the virtual printer understood it.
//
// The picture is the raster exactly as sent, one pixel per dot, black = printed, white =
// not printed, in QImage::Format_Mono. DIRECTION is reported, never applied.
// - ESC/POS: the bands stacked downwards, 24 rows each (so Height is a multiple of 24);
//   Width is the widest band, narrower bands are padded with white on the right.
// - TSPL and CPCL: the BITMAP / CG rasters, each widthBytes x 8 dots wide; the picture
//   spans them all and Origin is where its top-left dot sits on the label (the x,y of a
//   single raster).
// A job without any raster (feed jobs, scale-0 streams) has a null Raster and 0 x 0.
struct TPrinterJob {
    QString Language; // "escpos", "tspl", "cpcl"; "unknown" for bytes that start no job
    QImage Raster;
    // The job as printed on its label (Format_Mono, black = printed), from the label's
    // top-left corner: TSPL's SIZE area, CPCL's label height, or the paper ESC/POS fed,
    // widened to hold every printed dot. The same label sent as one whole raster or as
    // boxes around its printed parts gives the same picture. Null when there is no
    // canvas.
    QImage Label;
    int Width = 0;
    int Height = 0;
    QPoint Origin;
    qint64 Offset = 0; // position of the job's first byte in the stream
    qint64 Bytes = 0;  // bytes from the job's first byte to its last
    QStringList Commands;
    QStringList Problems; // each "byte N: what was wrong"; empty for a clean job
    std::optional<TTsplSize> Size;
    std::optional<TTsplDirection> Direction;
    // TSPL "GAP" or "BLINE": the gap or mark between labels, as written.
    QString Media;

    bool HasPicture() const { return !Raster.isNull(); }
    // False outside the picture.
    bool IsPrinted(int x, int y) const;
};
