// The settings dialog: a parameter table shown by the dialog toolkit. Lives in its own
// library so that the settings model stays free of widgets.
#include "settings/app_settings.h"

#include "base/exception.h"
#include "dialogs/as_dialog.h"
#include "dialogs/controls/as_switch.h"
#include "printing/printer_link.h"
#include "printing/printer_profile.h"
#include "printing/printer_stream.h"

#include <QStringList>

namespace {
const QStringList& CommandTypes() {
    static const QStringList names{QStringLiteral("ESC/POS"), QStringLiteral("TSPL"),
                                   QStringLiteral("CPCL")};
    return names;
}

const QStringList& PrintDirections() {
    static const QStringList names{QStringLiteral("DEFAULT"), QStringLiteral("UPSIDE DOWN"),
                                   QStringLiteral("NORMAL"), QStringLiteral("UPSIDE DOWN MIRROR"),
                                   QStringLiteral("NORMAL MIRROR")};
    return names;
}

// The multiplier is the print width in dots; the caption says what the box takes.
const QString MultiplierName = QStringLiteral("Print Multiplier (print width in dots, %1 to %2)")
                                   .arg(MinPrintWidthDots)
                                   .arg(MaxPrintWidthDots);

bool PrintsAtAll(qint32 multiplier) {
    return multiplier >= MinPrintWidthDots && multiplier <= MaxPrintWidthDots;
}

const QString HintName = QStringLiteral("Getting started");
const QString ProfileName = QStringLiteral("Printer profile");
const QString CustomProfileName =
    QStringLiteral("Custom profile (dots/mm,width mm,height mm,gap|mark|continuous)");
const QString NetworkPrintersName =
    QStringLiteral("Network printers (name|tcp://host:port, separated by ;)");
const QString AddPrinterName = QStringLiteral("Add a network printer: name");
const QString AddPrinterAddressName =
    QStringLiteral("Address (tcp://host:port, ipp://host/path or cups:QUEUE)");

const QString CustomCaption = QStringLiteral("Custom");
const QString CustomPrefix = QStringLiteral("custom:");

QStringList ProfileCaptions() {
    return PrinterProfileCaptions() << CustomCaption;
}

// The caption the profile setting shows under; a text that names no profile (a file
// edited by hand) shows as the designed streams.
QString ProfileCaption(const QString& setting) {
    if (setting.trimmed().startsWith(CustomPrefix))
        return CustomCaption;
    try {
        return TPrinterProfile::Parse(setting).Caption;
    } catch (const TException&) {
        return PrinterProfileCaptions().first();
    }
}

// The setting for a chosen caption; the designed streams are stored as no profile.
QString ProfileSetting(const QString& caption, const QString& customText) {
    if (caption == CustomCaption)
        return CustomPrefix + customText.trimmed();
    const qsizetype index = PrinterProfileCaptions().indexOf(caption);
    return index <= 0 ? QString() : PrinterProfileKeys().at(index);
}

QVariant Value(const TAsInputParams& params, const QString& name) {
    const TAsInputParam* param = params.ItemByName(name);
    return param ? param->Value : QVariant();
}

// What the dialog edits, taken from the settings before they change, so that a Save
// that fails leaves in use what is still in the file.
struct TDialogValues {
    QString URL;
    QRgb ThemeColor;
    qint32 FontSize;
    QString StoredProcedureName;
    QString StoredProcedureParamName;
    QString SearchItemDisplayField;
    bool PrintDoubleLabel;
    bool Autoprint;
    qint32 PrintCommandType;
    qint32 PrintDirection;
    qint32 PrintMultiplier;
    bool PrintMultiplierAuto;
    QString PrinterProfile;
    bool PrinterProfileChosen;
    QString NetworkPrinters;
    QString WebSearchHost;
    QString MapTilesNormal;

    static TDialogValues Of(const TAppSettings& s) {
        return {s.URL(),
                s.ThemeColor(),
                s.FontSize(),
                s.StoredProcedureName(),
                s.StoredProcedureParamName(),
                s.SearchItemDisplayField(),
                s.PrintDoubleLabel(),
                s.Autoprint(),
                s.PrintCommandType(),
                s.PrintDirection(),
                s.PrintMultiplier(),
                s.PrintMultiplierAuto(),
                s.PrinterProfile(),
                s.PrinterProfileChosen(),
                s.NetworkPrinters(),
                s.WebSearchHost(),
                s.MapTilesNormal()};
    }

    void ApplyTo(TAppSettings& s) const {
        s.SetURL(URL);
        s.SetThemeColor(ThemeColor);
        s.SetFontSize(FontSize);
        s.SetStoredProcedureName(StoredProcedureName);
        s.SetStoredProcedureParamName(StoredProcedureParamName);
        s.SetSearchItemDisplayField(SearchItemDisplayField);
        s.SetPrintDoubleLabel(PrintDoubleLabel);
        s.SetAutoprint(Autoprint);
        s.SetPrintCommandType(PrintCommandType);
        s.SetPrintDirection(PrintDirection);
        s.SetPrintMultiplier(PrintMultiplier);
        s.SetPrintMultiplierAuto(PrintMultiplierAuto);
        s.SetPrinterProfile(PrinterProfile);
        s.SetPrinterProfileChosen(PrinterProfileChosen);
        s.SetNetworkPrinters(NetworkPrinters);
        s.SetWebSearchHost(WebSearchHost);
        s.SetMapTilesNormal(MapTilesNormal);
    }
};
} // namespace

void TAppSettings::Show(std::function<void(bool)> OnAccept) {
    // Freed by the dialog when it closes.
    auto* params = new TAsInputParams;
    params->AutoDispose = true;
    const bool asksForProfile = AsksForPrinterProfile();
    params->Add(HintName, TAsInputParamType::ipLabel,
                asksForProfile ? QStringLiteral("To start, enter the back-office address and "
                                                "choose your printer's labels; the rest can "
                                                "stay as it is.")
                               : QStringLiteral("Only the back-office address is needed; the "
                                                "rest can stay as it is."));
    TAsInputParam& url = params->Add(QStringLiteral("URL"), TAsInputParamType::ipText, FURL);
    url.IsFocused = true;
    // On a first start the profile opens unchosen and Save waits for a choice ("Designed"
    // is one), so that a new user's labels fit the printer.
    TAsInputParam& profile =
        params->Add(ProfileName, TAsInputParamType::ipComboBox,
                    asksForProfile ? QString() : ProfileCaption(FPrinterProfile));
    profile.Items = ProfileCaptions();
    profile.Validate = asksForProfile;
    params->Add(CustomProfileName, TAsInputParamType::ipText,
                FPrinterProfile.trimmed().startsWith(CustomPrefix)
                    ? FPrinterProfile.trimmed().mid(CustomPrefix.size())
                    : QStringLiteral("8,50,25,gap,2"));
    params->Add(NetworkPrintersName, TAsInputParamType::ipText, FNetworkPrinters);
    TAsInputParam& addPrinter =
        params->Add(AddPrinterName, TAsInputParamType::ipDoubleText, QString());
    addPrinter.Name2 = AddPrinterAddressName;
    addPrinter.Value2 = QString();
    params->Add(QStringLiteral("Print double label"), TAsInputParamType::ipCheckBox,
                FPrintDoubleLabel);
    params->Add(QStringLiteral("Auto print after item found"), TAsInputParamType::ipCheckBox,
                FAutoprint);
    TAsInputParam& commandType =
        params->Add(QStringLiteral("Command Type"), TAsInputParamType::ipComboBox,
                    CommandTypes().value(FPrintCommandType));
    commandType.Items = CommandTypes();
    // A stored number that names no printer language opens with none chosen, and Save
    // waits for one.
    commandType.Validate = true;
    TAsInputParam& multiplierAuto =
        params->Add(QStringLiteral("Print Multiplier Auto"), TAsInputParamType::ipCheckBox,
                    FPrintMultiplierAuto);
    // A stored multiplier that would print nothing opens as an empty box rather than one
    // quietly moved into the range.
    TAsInputParam& multiplier =
        params->Add(MultiplierName, TAsInputParamType::ipInteger,
                    PrintsAtAll(FPrintMultiplier) ? QVariant(FPrintMultiplier) : QVariant());
    // A number outside what prints is refused; without the automatic width the number is
    // needed, so an emptied box is refused too, never stored as 0.
    multiplier.Min = MinPrintWidthDots;
    multiplier.Max = MaxPrintWidthDots;
    multiplier.Validate = !FPrintMultiplierAuto;
    multiplier.ReadOnly = FPrintMultiplierAuto;
    // The number box follows the switch at once: off enables it, on disables it.
    multiplierAuto.OnClickWithSender = [&multiplier](QWidget* sender) {
        const auto* toggle = qobject_cast<TAsSwitch*>(sender);
        if (!toggle || !multiplier.Control)
            return;
        multiplier.Control->setEnabled(!toggle->Checked());
        multiplier.Validate = !toggle->Checked();
    };
    TAsInputParam& direction =
        params->Add(QStringLiteral("Print Direction"), TAsInputParamType::ipComboBox,
                    PrintDirections().value(FPrintDirection));
    direction.Items = PrintDirections();
    params->Add(QStringLiteral("Theme Color"), TAsInputParamType::ipColor, FThemeColor);
    TAsInputParam& fontSize =
        params->Add(QStringLiteral("Font Size"), TAsInputParamType::ipInteger, FFontSize);
    fontSize.Min = 6;
    fontSize.Max = 100;
    fontSize.Validate = true;
    params->Add(QStringLiteral("Remote procedure name"), TAsInputParamType::ipText,
                FStoredProcedureName);
    params->Add(QStringLiteral("Remote param name"), TAsInputParamType::ipText,
                FStoredProcedureParamName);
    params->Add(QStringLiteral("Search Item Display Field (field1,field2)"),
                TAsInputParamType::ipText, FSearchItemDisplayField);
    params->Add(QStringLiteral("Web search host"), TAsInputParamType::ipText, FWebSearchHost);
    params->Add(QStringLiteral("Map tiles"), TAsInputParamType::ipText, FMapTilesNormal);

    auto accepted = [this, params, asksForProfile, OnAccept = std::move(OnAccept)](bool ok) {
        if (!ok)
            return;
        const TDialogValues before = TDialogValues::Of(*this);
        const TAsInputParams& p = *params;
        FURL = Value(p, QStringLiteral("URL")).toString();
        FThemeColor = QRgb(quint32(Value(p, QStringLiteral("Theme Color")).toLongLong()));
        FFontSize = qRound(Value(p, QStringLiteral("Font Size")).toDouble());
        FStoredProcedureName = Value(p, QStringLiteral("Remote procedure name")).toString();
        FStoredProcedureParamName = Value(p, QStringLiteral("Remote param name")).toString();
        FSearchItemDisplayField =
            Value(p, QStringLiteral("Search Item Display Field (field1,field2)")).toString();
        FPrintDoubleLabel = Value(p, QStringLiteral("Print double label")).toBool();
        FAutoprint = Value(p, QStringLiteral("Auto print after item found")).toBool();
        FPrintCommandType =
            qint32(CommandTypes().indexOf(Value(p, QStringLiteral("Command Type")).toString()));
        FPrintDirection = qint32(
            PrintDirections().indexOf(Value(p, QStringLiteral("Print Direction")).toString()));
        // Empty only beside the automatic width: the stored number is kept for later.
        if (const QVariant multiplier = Value(p, MultiplierName); !multiplier.isNull())
            FPrintMultiplier = qRound(multiplier.toDouble());
        FPrintMultiplierAuto = Value(p, QStringLiteral("Print Multiplier Auto")).toBool();
        FPrinterProfile = ProfileSetting(Value(p, ProfileName).toString(),
                                         Value(p, CustomProfileName).toString());
        FPrinterProfileChosen = before.PrinterProfileChosen || asksForProfile;
        FWebSearchHost = Value(p, QStringLiteral("Web search host")).toString().trimmed();
        FMapTilesNormal = Value(p, QStringLiteral("Map tiles")).toString().trimmed();
        try {
            TPrinterProfile::Parse(FPrinterProfile); // a custom text that is wrong is not kept
            // The list as edited, and the printer added below it; an address printing
            // could not use is refused here rather than at the first label.
            QList<TNetworkPrinter> printers =
                ParseNetworkPrinters(Value(p, NetworkPrintersName).toString());
            if (const TAsInputParam* added = p.ItemByName(AddPrinterName);
                added && !added->Value2.toString().trimmed().isEmpty())
                printers.append(
                    {added->Value.toString().trimmed(), added->Value2.toString().trimmed()});
            else if (added && !added->Value.toString().trimmed().isEmpty())
                throw TException(
                    QStringLiteral("The printer \"%1\" needs an address (%2)")
                        .arg(added->Value.toString().trimmed(), PrinterAddressForms()));
            FNetworkPrinters = NetworkPrintersSetting(printers);
            Save();
        } catch (const TException& error) {
            // The dialog drops what its callback raises: say it here, or the user
            // would believe the settings were kept. Nothing was saved, so nothing
            // changes and the caller is not told otherwise.
            before.ApplyTo(*this);
            TAsDialog::ShowError(&error, QStringLiteral("Settings"), QStringLiteral("OK"), 0);
            return;
        }
        if (OnAccept)
            OnAccept(true);
    };
    TAsDialog::InputQuery(QStringLiteral("Settings"), params, std::move(accepted),
                          QStringLiteral("Save"), QStringLiteral("Cancel"), 0);
}
