#pragma once

#include "line_decoder.h"

// TSPL: SIZE, DIRECTION, AUTODETECT, CLS, BITMAP (raster bit 0 = printed) and PRINT,
// which ends the job. Other commands are reported as not supported.
class TTsplDecoder : public TLineDecoder {
public:
    // `dotsPerMm` turns a SIZE in mm or inches into the label's dots.
    TTsplDecoder(TJobRecorder& recorder, int dotsPerMm)
        : TLineDecoder(recorder), FDotsPerMm(dotsPerMm) {}

protected:
    bool StartsNextJob(uchar first) const override;
    TRasterHeader ScanRasterHeader(QByteArrayView bytes, bool streamEnded) const override;
    void OnRasterHeader(const QList<int>& numbers, qint64 offset) override;
    TStepOutcome OnLine(const QByteArray& text, qint64 offset) override;
    void OnFinish(qint64 offset) override;
    QSize DeclaredLabel() const override;

private:
    void OnSize(const QByteArray& arguments, qint64 offset);
    void OnDirection(const QByteArray& arguments, qint64 offset);
    void OnPrint(const QByteArray& arguments, qint64 offset);
    void OnMedia(const TCommandLine& line, const QByteArray& text, qint64 offset);

    bool FPrinted = false;
    int FDotsPerMm;
    std::optional<TTsplSize> FSize;
};
