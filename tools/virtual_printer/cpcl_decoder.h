#pragma once

#include "line_decoder.h"

// CPCL: the "!" header line, CG (also spelled COMPRESSED-GRAPHICS; raster bit 1 =
// printed), FORM and PRINT, which ends the job. Other commands are reported as not
// supported.
class TCpclDecoder : public TLineDecoder {
public:
    using TLineDecoder::TLineDecoder;

protected:
    bool StartsNextJob(uchar first) const override;
    TRasterHeader ScanRasterHeader(QByteArrayView bytes, bool streamEnded) const override;
    void OnRasterHeader(const QList<int>& numbers, qint64 offset) override;
    TStepOutcome OnLine(const QByteArray& text, qint64 offset) override;
    void OnFinish(qint64 offset) override;
    QSize DeclaredLabel() const override { return {0, FHeight}; }

private:
    bool FHeaderSeen = false;
    bool FPrinted = false;
    int FHeight = 0; // the header's label height
};
