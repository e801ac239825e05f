#pragma once

#include "line_decoder.h"

// TSPL: SIZE, DIRECTION, AUTODETECT, CLS, BITMAP (raster bit 0 = printed) and PRINT,
// which ends the job. Other commands are reported as not supported.
class TTsplDecoder : public TLineDecoder {
public:
    using TLineDecoder::TLineDecoder;

protected:
    bool StartsNextJob(uchar first) const override;
    TRasterHeader ScanRasterHeader(QByteArrayView bytes, bool streamEnded) const override;
    void OnRasterHeader(const QList<int>& numbers, qint64 offset) override;
    TStepOutcome OnLine(const QByteArray& text, qint64 offset) override;
    void OnFinish(qint64 offset) override;

private:
    void OnSize(const QByteArray& arguments, qint64 offset);
    void OnDirection(const QByteArray& arguments, qint64 offset);
    void OnPrint(const QByteArray& arguments, qint64 offset);

    bool FPrinted = false;
};
