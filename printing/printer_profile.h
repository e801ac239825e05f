#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// What paper separates one label from the next.
enum class TMediaKind { mkGap, mkBlackMark, mkContinuous };

// A printer and its paper: resolution, media size and kind, and how the streams for it are
// built. "Designed" (Key "designed") keeps the streams exactly as they always were: the
// print width comes from the settings and nothing below is used. Every other profile
// gives the print width and the TSPL and CPCL media lines.
struct TPrinterProfile {
    QString Key;       // what the settings and --profile hold: "label-50x25-203", "custom:..."
    QString Caption;   // what the settings dialog shows
    int DotsPerMm = 0; // 8 for 203 dpi, 12 for 300 dpi; 0 for "Designed"
    int MediaWidthMm = 0;
    // Receipt printers print narrower than their roll; labels print across their width.
    int PrintableWidthMm = 0;
    int LabelHeightMm = 0; // 0 on a continuous roll: each label is as long as its picture
    TMediaKind Media = TMediaKind::mkGap;
    int GapMm = 0; // the gap or black mark between labels
    // Streams send only the inked part (TSPL, CPCL) or feed over white bands (ESC/POS).
    bool Compact = false;
    // The printer answers the status queries, so a print asks first.
    bool AnswersStatus = false;

    bool IsDesigned() const { return DotsPerMm == 0; }
    // The print width in dots.
    qint32 PrintWidth() const { return PrintableWidthMm * DotsPerMm; }
    // TSPL's SIZE line and its GAP (or BLINE) line for a picture `rows` dots tall.
    QList<QByteArray> TsplMediaLines(qint64 rows) const;
    // CPCL's label height: the printed rows.
    qint64 CpclHeight(qint64 rows) const { return rows; }

    // The designed streams.
    static TPrinterProfile Designed();
    // A preset's key, or "custom:DOTS/MM,WIDTH,HEIGHT,gap|mark|continuous[,GAP]" (sizes in
    // whole millimetres, HEIGHT 0 on a continuous roll). An empty text is "Designed".
    // Throws TException naming what is wrong.
    static TPrinterProfile Parse(const QString& text);
};

// "Designed" first, then the presets.
const QList<TPrinterProfile>& PrinterProfiles();
// The keys of PrinterProfiles(), and the captions, in that order.
QStringList PrinterProfileKeys();
QStringList PrinterProfileCaptions();
