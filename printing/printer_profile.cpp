/*
 * Builds the printer profiles that the rest of the program picks by key: a fixed list of presets,
 * plus custom ones parsed from text. Parse is the way in from a setting: empty text gives the
 * first preset, the custom prefix leads to the field-by-field parser, and other text must equal a
 * preset's key. The presets are built once, on first use, and shared by the lookups and the key
 * and caption lists. A finished profile then turns its media fields into TSPL setup lines.
 */
#include "printer_profile.h"

#include "base/exception.h"

#include <algorithm>
#include <utility>

namespace {

// LabelHeightMm and GapMm keep their default 0, so each label takes its length from its picture.
// The printable width sets the dots: 48 mm at 8 dots per mm gives a print width of 384.
TPrinterProfile Receipt(int widthMm, int printableMm) {
    TPrinterProfile p;
    p.Key = QStringLiteral("receipt-%1").arg(widthMm);
    p.Caption = QStringLiteral("%1 mm receipt roll, 203 dpi").arg(widthMm);
    p.DotsPerMm = 8;
    p.MediaWidthMm = widthMm;
    p.PrintableWidthMm = printableMm;
    p.Media = TMediaKind::mkContinuous;
    p.Compact = true;
    p.AnswersStatus = true;
    return p;
}

TPrinterProfile Label(int widthMm, int heightMm, int dpi) {
    TPrinterProfile p;
    p.Key = QStringLiteral("label-%1x%2-%3").arg(widthMm).arg(heightMm).arg(dpi);
    p.Caption = QStringLiteral("%1 x %2 mm label, %3 dpi").arg(widthMm).arg(heightMm).arg(dpi);
    // Any dpi other than 300 gets 8 dots per mm, so another resolution needs its own case here.
    p.DotsPerMm = dpi == 300 ? 12 : 8;
    p.MediaWidthMm = widthMm;
    p.PrintableWidthMm = widthMm;
    p.LabelHeightMm = heightMm;
    p.Media = TMediaKind::mkGap;
    p.GapMm = 2;
    p.Compact = true;
    p.AnswersStatus = true;
    return p;
}

const QString CustomPrefix = QStringLiteral("custom:");

// Also reads the dots per mm, hence the caller's own wording in `what`. Empty, fractional or
// overflowing text fails the conversion and throws like a number out of range.
int Millimetres(const QString& text, const QString& what, int minimum) {
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    if (!ok || value < minimum || value > 1000)
        throw TException(QStringLiteral("Printer profile: %1 must be a whole number from %2 to "
                                        "1000, not '%3'")
                             .arg(what)
                             .arg(minimum)
                             .arg(text.trimmed()));
    return value;
}

TPrinterProfile Custom(const QString& text) {
    // Empty fields are kept by the split: "8,50,,gap" still counts four parts and is refused
    // later, at the height.
    const QStringList parts = text.split(QLatin1Char(','));
    if (parts.size() < 4 || parts.size() > 6)
        throw TException(QStringLiteral("Printer profile: custom:DOTS/MM,WIDTH,HEIGHT,"
                                        "gap|mark|continuous[,GAP][,status] expected, not '%1'")
                             .arg(text));
    TPrinterProfile p;
    // The key keeps the text as given, so parsing a stored key again yields the same profile.
    p.Key = CustomPrefix + text;
    p.Caption = QStringLiteral("Custom");
    p.DotsPerMm = Millimetres(parts[0], QStringLiteral("dots per mm"), 1);
    if (p.DotsPerMm > 48)
        throw TException(QStringLiteral("Printer profile: at most 48 dots per mm"));
    p.MediaWidthMm = Millimetres(parts[1], QStringLiteral("the width"), 1);
    p.PrintableWidthMm = p.MediaWidthMm;
    p.LabelHeightMm = Millimetres(parts[2], QStringLiteral("the height"), 0);
    const QString kind = parts[3].trimmed();
    const QStringList kinds{QStringLiteral("gap"), QStringLiteral("mark"),
                            QStringLiteral("continuous")};
    if (!kinds.contains(kind))
        throw TException(QStringLiteral("Printer profile: the media is gap, mark or continuous, "
                                        "not '%1'")
                             .arg(kind));
    // The position in `kinds` becomes the enum value, so the list must stay in the order of
    // TMediaKind.
    p.Media = TMediaKind(kinds.indexOf(kind));
    if (p.Media != TMediaKind::mkContinuous && p.LabelHeightMm == 0)
        throw TException(QStringLiteral("Printer profile: labels need a height"));
    QStringList rest = parts.mid(4);
    // "status" is taken off the end first, so that what remains starts with the gap:
    // "8,50,25,gap,status" keeps the default 2 mm, "8,50,25,gap,3,status" sets 3 mm.
    if (!rest.isEmpty() && rest.last().trimmed() == QLatin1String("status")) {
        p.AnswersStatus = true;
        rest.removeLast();
    }
    p.GapMm = p.Media == TMediaKind::mkContinuous ? 0 : 2;
    if (!rest.isEmpty())
        p.GapMm = Millimetres(rest.first(), QStringLiteral("the gap"), 0);
    p.Compact = true;
    return p;
}

} // namespace

// With 8 dots per mm and no fixed height, 401 rows give (401 + 7) / 8 = 51 mm; rounding down would
// cut off the last row.
QList<QByteArray> TPrinterProfile::TsplMediaLines(qint64 rows) const {
    // A continuous roll's label is as long as its picture, rounded up to whole mm.
    const qint64 height =
        LabelHeightMm > 0 ? LabelHeightMm : (rows + DotsPerMm - 1) / std::max(1, DotsPerMm);
    QList<QByteArray> lines{
        QStringLiteral("SIZE %1 mm,%2 mm").arg(MediaWidthMm).arg(height).toUtf8()};
    switch (Media) {
    case TMediaKind::mkGap:
        lines << QStringLiteral("GAP %1 mm,0 mm").arg(GapMm).toUtf8();
        break;
    case TMediaKind::mkBlackMark:
        lines << QStringLiteral("BLINE %1 mm,0 mm").arg(GapMm).toUtf8();
        break;
    case TMediaKind::mkContinuous:
        // GapMm is not used here, even when a custom continuous profile gives one.
        lines << QByteArray("GAP 0 mm,0 mm");
        break;
    }
    return lines;
}

TPrinterProfile TPrinterProfile::Designed() {
    return PrinterProfiles().first();
}

TPrinterProfile TPrinterProfile::Parse(const QString& text) {
    const QString key = text.trimmed();
    if (key.isEmpty())
        return Designed();
    if (key.startsWith(CustomPrefix))
        return Custom(key.mid(CustomPrefix.size()));
    // The match is exact and case-sensitive.
    for (const TPrinterProfile& profile : PrinterProfiles())
        if (profile.Key == key)
            return profile;
    throw TException(QStringLiteral("No printer profile '%1' (one of %2, or custom:DOTS/MM,WIDTH,"
                                    "HEIGHT,gap|mark|continuous[,GAP][,status])")
                         .arg(key, PrinterProfileKeys().join(QStringLiteral(", "))));
}

const QList<TPrinterProfile>& PrinterProfiles() {
    static const QList<TPrinterProfile> profiles = [] {
        TPrinterProfile designed;
        designed.Key = QStringLiteral("designed");
        designed.Caption = QStringLiteral("Designed");
        // "Designed" must stay first, because Designed() returns the first entry.
        QList<TPrinterProfile> list{designed, Receipt(58, 48), Receipt(80, 72)};
        for (const auto& [width, height] : {std::pair{50, 25}, {58, 40}, {100, 150}})
            for (int dpi : {203, 300})
                list << Label(width, height, dpi);
        return list;
    }();
    return profiles;
}

QStringList PrinterProfileKeys() {
    QStringList keys;
    for (const TPrinterProfile& profile : PrinterProfiles())
        keys << profile.Key;
    return keys;
}

QStringList PrinterProfileCaptions() {
    QStringList captions;
    for (const TPrinterProfile& profile : PrinterProfiles())
        captions << profile.Caption;
    return captions;
}
