#pragma once

#include <QImage>
#include <QtGlobal>

// One page of a document as the raster interface hands it over, line by line, made into
// the 1-bit label picture the encoders print. A dot is black where the encoders would
// print one for the grey level (GreyLevel below 127), so a grey area prints as it would
// from the window, not dithered.
class TLabelPage {
public:
    // The largest page side taken, in dots: 1.6 m at 300 dpi.
    static constexpr int MaxDots = 20000;

    // How the lines are laid out: 8 bits a pixel, white at 255 (sgray) or ink at 255
    // (black_8), 24 bits of red, green and blue (a client that asked for colour), or 1 bit
    // a pixel, 1 for ink (black_1). Throws for a page without pixels or with a side over
    // MaxDots.
    enum class TLayout { lyGrey8, lyInk8, lyRgb24, lyInk1 };
    TLabelPage(int width, int height, TLayout layout);

    int Width() const { return FPicture.width(); }
    int Height() const { return FPicture.height(); }
    // Line `y` of the page; a line out of range is ignored.
    void SetLine(int y, const uchar* line);

    // The label: `width` columns from `left` (a receipt roll's printable part), and, when
    // `trimEnd`, without the white lines after the last printed one (at least one line is
    // kept). Black and white, black printed.
    QImage Label(int left, int width, bool trimEnd) const;

private:
    QImage FPicture;
    TLayout FLayout;
};

// `label` widened with white to whole bytes of 8 dots, when that stays within `maxWidth`:
// the TSPL and CPCL encoders send whole bytes and leave out the dots of a last part byte.
QImage WholeBytesWide(const QImage& label, int maxWidth);
