/*
 * Turns the settings and the paired Bluetooth devices into the list of printers to share.
 * SharedPrinters reads the values common to all printers once, copies them for each printer found
 * and then sets what differs: where it is and a name no other printer has. The paper list is among
 * the common values; MediaSizesFor builds it from the profile of the settings and the presets,
 * with MediaOf turning each profile into a named size.
 */
#include "shared_printer.h"

#include "platform/bluetooth_manager.h"
#include "settings/app_settings.h"

#include <QSet>
#include <cmath>

namespace {

TMediaSize MediaOf(const TPrinterProfile& profile) {
    TMediaSize size;
    size.WidthMm = profile.MediaWidthMm;
    size.PrintableWidthMm = profile.PrintableWidthMm;
    size.Continuous = profile.Media == TMediaKind::mkContinuous;
    // A 50 x 25 mm label gives "om_label-50x25_50x25mm"; an 80 mm roll counts as 160 mm long and
    // gives "om_roll-80x160_80x160mm". The printable width is not part of the name.
    size.LengthMm = size.Continuous ? 2 * profile.MediaWidthMm : profile.LabelHeightMm;
    const QString kind = size.Continuous ? QStringLiteral("roll") : QStringLiteral("label");
    size.PwgName = QStringLiteral("om_%1-%2x%3_%2x%3mm")
                       .arg(kind)
                       .arg(size.WidthMm)
                       .arg(size.LengthMm)
                       .toLatin1();
    return size;
}

bool SharedAddress(const QString& address) {
    return address.startsWith(QLatin1String("tcp://")) ||
           address.startsWith(QLatin1String("serial://"));
}

} // namespace

int NominalDpi(int dotsPerMm) {
    // 12 dots/mm needs a case of its own, as 12 * 25.4 would round to 305. Other densities are
    // computed: 6 dots/mm gives 152.4, so 152.
    if (dotsPerMm <= 0 || dotsPerMm == 8)
        return 203;
    if (dotsPerMm == 12)
        return 300;
    return int(std::lround(dotsPerMm * 25.4));
}

int TSharedPrinter::Dpi() const {
    return NominalDpi(Profile.DotsPerMm);
}

TPrinterStreamOptions TSharedPrinter::OptionsFor(int pictureWidth) const {
    return TPrinterStreamOptions::ForProfile(Profile, Language, Direction, DoubleLabel,
                                             DesignedPrintWidth > 0 ? DesignedPrintWidth
                                                                    : pictureWidth);
}

QList<TMediaSize> MediaSizesFor(const TPrinterProfile& own) {
    QList<TMediaSize> sizes;
    QSet<QByteArray> names;
    // "Designed" has no paper of its own: the smallest label comes first.
    QList<TPrinterProfile> profiles{
        own.IsDesigned() ? TPrinterProfile::Parse(QStringLiteral("label-50x25-203")) : own};
    profiles << PrinterProfiles();
    for (const TPrinterProfile& profile : profiles) {
        if (profile.IsDesigned())
            continue;
        const TMediaSize size = MediaOf(profile);
        // Profiles that differ in something other than paper size share a name. The first one
        // wins, which keeps the printer's own size, with its own printable width, at the front.
        if (!names.contains(size.PwgName)) {
            names.insert(size.PwgName);
            sizes << size;
        }
    }
    return sizes;
}

QList<TSharedPrinter> SharedPrinters(const TAppSettings& settings, TBluetoothManager& bluetooth) {
    TSharedPrinter common;
    common.Language = TPrinterLanguage(settings.PrintCommandType());
    common.Direction = quint8(settings.PrintDirection());
    common.DoubleLabel = settings.PrintDoubleLabel();
    common.Profile = TPrinterProfile::Parse(settings.PrinterProfile());
    common.DesignedPrintWidth = settings.PrintMultiplierAuto() ? 0 : settings.PrintMultiplier();
    common.Media = MediaSizesFor(common.Profile);

    QList<TPrinterChoice> choices;
    // Paired devices are listed even while the adapter is off; its state only goes along with each
    // choice.
    const bool adapterOn = bluetooth.AdapterConnected();
    for (const TPairedDevice& device : bluetooth.PairedDevices())
        choices.append({device.Name, device.Address, true, adapterOn});
    for (const TNetworkPrinter& printer : ParseNetworkPrinters(settings.NetworkPrinters()))
        if (SharedAddress(printer.Uri))
            choices.append({printer.Name, printer.Uri, false, true});

    QList<TSharedPrinter> printers;
    QSet<QString> names;
    for (const TPrinterChoice& choice : choices) {
        TSharedPrinter printer = common;
        printer.Printer = choice;
        // A blank name falls back to the address. Names are compared without regard to case: after
        // "Desk", a second printer called "desk" becomes "desk 2", and the count goes on if that
        // is taken too.
        QString name = choice.Name.trimmed().isEmpty() ? choice.Address : choice.Name.trimmed();
        const QString base = name;
        for (int n = 2; names.contains(name.toLower()); ++n)
            name = QStringLiteral("%1 %2").arg(base).arg(n);
        names.insert(name.toLower());
        printer.Printer.Name = name;
        printers << printer;
    }
    return printers;
}
