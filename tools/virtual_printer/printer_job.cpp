/*
 * Tells printed dots by their colour, as the raster's colour table gives it.
 */
#include "printer_job.h"

bool TPrinterJob::IsPrinted(int x, int y) const {
    if (Raster.isNull() || x < 0 || y < 0 || x >= Raster.width() || y >= Raster.height())
        return false;
    return qGray(Raster.pixel(x, y)) < 128;
}
