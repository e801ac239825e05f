// The settings dialog as a person uses it: what it opens with, the switch that locks
// the multiplier, and what Save and Cancel leave in the settings file.
#include "dialogs/as_dialog.h"
#include "dialogs/as_dialog_form.h"
#include "dialogs/controls/as_switch.h"
#include "platform/fixed_folders.h"
#include "settings/app_settings.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QGraphicsEffect>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

// A test gives the settings file a known content or leaves it out, loads it, opens the dialog over
// a fresh window and works it with mouse and keys. What was stored is then read back from the file
// or by a second settings object, and FAcceptCalls tells whether the dialog reported a save.
class TestSettingsDialog : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void OpensWithTheStoredValues();
    void AutoMultiplierLocksTheNumberBox();
    void SaveWritesTheFile();
    void CancelChangesNothing();
    void NumberWithoutAValueIsRefused_data();
    void NumberWithoutAValueIsRefused();
    void WhatPrintsNothingIsRefused_data();
    void WhatPrintsNothingIsRefused();
    void FailedSaveIsNotAccepted();
    void LongCaptionsWrap_data();
    void LongCaptionsWrap();
    void WebAddressesSaved();
    void PrinterProfileChosen_data();
    void PrinterProfileChosen();
    void FirstStartAsksForTheProfile_data();
    void FirstStartAsksForTheProfile();
    void NetworkPrinterAdded_data();
    void NetworkPrinterAdded();

private:
    // Objects made here share the folder and nothing else, so a second one loaded after Save sees
    // what is in the file and not what the first still has in memory. The null secret store means
    // that no keyring is passed in.
    std::unique_ptr<TAppSettings> NewSettings() const {
        return std::make_unique<TAppSettings>(std::make_shared<TFixedFolders>(FDir->path()),
                                              nullptr);
    }
    QString IniPath() const { return FDir->filePath(QStringLiteral("Documents/Stikora.ini")); }
    void WriteIni(const QByteArray& text) const;
    // Opens the dialog over the test window and waits until it shows.
    void Open(TAppSettings& settings);
    // The main control of the parameter at `index` (the controls carry it as "tag").
    template <typename T> T* ControlAt(int index) const;
    void Save() const;
    // The dialog shown beside `form` (a report of a failed save), once it is showing.
    TInternalAsDialogForm* ReportBeside(const QPointer<TInternalAsDialogForm>& form) const;
    QByteArray IniText() const;
    // Hits the widget five pixels from its left edge at half height, so the click lands near the
    // start of the control however wide the layout makes it.
    void Click(QWidget* widget) const {
        QTest::mouseClick(widget, Qt::LeftButton, {}, QPoint(5, widget->height() / 2));
    }

    std::unique_ptr<QTemporaryDir> FDir;
    std::unique_ptr<QWidget> FWindow;
    // Counts the calls Open's callback gets. It is read right after the click on Save, so the
    // dialog has to report a save before the click returns.
    int FAcceptCalls = 0;
};

namespace {
// The values count from 0 and have to follow the dialog's own parameter order, because ControlAt
// compares them with the "tag" of the controls and the caption labels are named after them:
// pMultiplier is 10, so its caption is "lblCaption10". A parameter added in the middle of the
// dialog has to be added at the same place here.
enum TParam {
    pHint,
    pURL,
    pPrinterProfile,
    pCustomProfile,
    pNetworkPrinters,
    pAddPrinter,
    pPrintDoubleLabel,
    pAutoprint,
    pCommandType,
    pMultiplierAuto,
    pMultiplier,
    pDirection,
    pThemeColor,
    pFontSize,
    pProcedure,
    pParamName,
    pDisplayField,
    pWebSearchHost,
    pMapTiles,
};
} // namespace

void TestSettingsDialog::init() {
    FDir = std::make_unique<QTemporaryDir>();
    QVERIFY(FDir->isValid());
    // QFile makes no missing folders, so WriteIni needs this one to exist.
    QVERIFY(QDir().mkpath(FDir->filePath(QStringLiteral("Documents"))));
    TAsDialog::FontSize = 11;
    FWindow = std::make_unique<QWidget>();
    FWindow->resize(400, 800);
    FWindow->show();
    QVERIFY(QTest::qWaitForWindowExposed(FWindow.get()));
    // The pointer is static while the window is new for each test and data row, so it has to be
    // set again here.
    TAsDialog::ApplicationWindow = FWindow.get();
    FAcceptCalls = 0;
}

void TestSettingsDialog::cleanup() {
    // The window takes the dialogs that are its children with it before their settings folder
    // goes.
    FWindow.reset();
    FDir.reset();
}

void TestSettingsDialog::WriteIni(const QByteArray& text) const {
    QFile file(IniPath());
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(text);
}

void TestSettingsDialog::Open(TAppSettings& settings) {
    // The callback must come with true: Cancel and a refused save are seen by it not being called
    // at all, so false would be an error here. Tests read the count instead of the flag.
    settings.Show([this](bool accepted) {
        QVERIFY(accepted);
        ++FAcceptCalls;
    });
    auto* host = FWindow->findChild<TInternalAsDialogForm*>();
    QVERIFY(host);
    QTRY_VERIFY(host->isVisible());
    QCOMPARE(host->findChild<QLabel*>(QStringLiteral("lblTitle"))->text(),
             QStringLiteral("Settings"));
    QCOMPARE(host->btnOK->Text(), QStringLiteral("Save"));
    QCOMPARE(host->btnCancel->Text(), QStringLiteral("Cancel"));
}

void TestSettingsDialog::Save() const {
    auto* host = FWindow->findChild<TInternalAsDialogForm*>();
    QTest::mouseClick(host->btnOK, Qt::LeftButton, {}, host->btnOK->rect().center());
}

// Gives null while no second dialog is visible, so it can be polled until the report comes. A form
// already deleted has turned its QPointer null and cannot match; a hidden one is passed over.
TInternalAsDialogForm*
TestSettingsDialog::ReportBeside(const QPointer<TInternalAsDialogForm>& form) const {
    for (auto* host : FWindow->findChildren<TInternalAsDialogForm*>())
        if (host != form && host->isVisible())
            return host;
    return nullptr;
}

QByteArray TestSettingsDialog::IniText() const {
    QFile file(IniPath());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Looks through the direct children of the page, so parts inside a compound control are not taken
// for controls of their own. The "ctl" name has to be checked as well as the tag: a widget without
// that property reads as 0, which is also the index of pHint. If the control found is not a T
// itself, the first T inside it is given; null means no dialog, no such control or no such part.
template <typename T> T* TestSettingsDialog::ControlAt(int index) const {
    auto* host = FWindow->findChild<TInternalAsDialogForm*>();
    if (!host)
        return nullptr;
    for (QWidget* control : host->sbInputControls->widget()->findChildren<QWidget*>(
             QString(), Qt::FindDirectChildrenOnly)) {
        if (control->objectName().startsWith(QLatin1String("ctl")) &&
            control->property("tag").toInt() == index) {
            if (auto* wanted = qobject_cast<T*>(control))
                return wanted;
            return control->findChild<T*>();
        }
    }
    return nullptr;
}

void TestSettingsDialog::OpensWithTheStoredValues() {
    // Direction 3 and command type 2 have to open as the captions checked below. Keys left out of
    // the text show their defaults, such as 570 for the multiplier and an Autoprint switch that is
    // off.
    WriteIni("[Config]\nURL=backoffice:8080\nPrint Direction=3\nCommand Type=2\n"
             "Print double label=1\nFont Size=14\n");
    auto settings = NewSettings();
    settings->Load();
    Open(*settings);
    QCOMPARE(ControlAt<QPlainTextEdit>(pURL)->toPlainText(), QStringLiteral("backoffice:8080"));
    QCOMPARE(ControlAt<QComboBox>(pDirection)->currentText(), QStringLiteral("UPSIDE DOWN MIRROR"));
    QCOMPARE(ControlAt<QComboBox>(pCommandType)->currentText(), QStringLiteral("CPCL"));
    QVERIFY(ControlAt<TAsSwitch>(pPrintDoubleLabel)->Checked());
    QVERIFY(!ControlAt<TAsSwitch>(pAutoprint)->Checked());
    QCOMPARE(ControlAt<QLineEdit>(pFontSize)->text(), QStringLiteral("14"));
    QCOMPARE(ControlAt<QLineEdit>(pMultiplier)->text(), QStringLiteral("570"));
    QCOMPARE(ControlAt<QPlainTextEdit>(pDisplayField)->toPlainText(),
             QStringLiteral("No,Description"));
    // Login, password, printer and feed are not the dialog's business.
    auto* host = FWindow->findChild<TInternalAsDialogForm*>();
    for (QLabel* caption : host->sbInputControls->widget()->findChildren<QLabel*>())
        QVERIFY2(!caption->text().contains(QLatin1String("assword")), qPrintable(caption->text()));
}

void TestSettingsDialog::AutoMultiplierLocksTheNumberBox() {
    WriteIni("[Config]\nPrint Multiplier Auto=1\n");
    auto settings = NewSettings();
    settings->Load();
    Open(*settings);
    auto* multiplier = ControlAt<QLineEdit>(pMultiplier);
    auto* toggle = ControlAt<TAsSwitch>(pMultiplierAuto);
    QVERIFY(toggle->Checked());
    // The lock has to be there at opening, from the stored value, and not only after the switch is
    // used.
    QVERIFY(!multiplier->isEnabled());
    Click(toggle);
    QVERIFY(!toggle->Checked());
    QVERIFY(multiplier->isEnabled());
    Click(toggle);
    QVERIFY(!multiplier->isEnabled());
}

void TestSettingsDialog::SaveWritesTheFile() {
    WriteIni("[Config]\nPrint Direction=3\nPrint Multiplier Auto=1\n");
    auto settings = NewSettings();
    settings->Load();
    Open(*settings);
    auto* url = ControlAt<QPlainTextEdit>(pURL);
    url->setFocus();
    // The typed text replaces the selection; without it the keys would be added to what the box
    // opened with.
    url->selectAll();
    QTest::keyClicks(url, QStringLiteral("http://labels.example/api"));
    Click(ControlAt<TAsSwitch>(pAutoprint));
    // Has to come before the typing below: with the stored automatic width the multiplier box is
    // disabled and takes no keys.
    Click(ControlAt<TAsSwitch>(pMultiplierAuto));
    auto* multiplier = ControlAt<QLineEdit>(pMultiplier);
    multiplier->setFocus();
    multiplier->selectAll();
    QTest::keyClicks(multiplier, QStringLiteral("384"));
    ControlAt<QComboBox>(pDirection)
        ->setCurrentIndex(ControlAt<QComboBox>(pDirection)->findText(QStringLiteral("NORMAL")));
    ControlAt<QComboBox>(pCommandType)->setCurrentIndex(1);
    auto* fontSize = ControlAt<QLineEdit>(pFontSize);
    fontSize->setFocus();
    fontSize->selectAll();
    QTest::keyClicks(fontSize, QStringLiteral("16"));
    auto* host = FWindow->findChild<TInternalAsDialogForm*>();
    QTest::mouseClick(host->btnOK, Qt::LeftButton, {}, host->btnOK->rect().center());
    QCOMPARE(FAcceptCalls, 1);

    // The settings object the dialog worked on would pass even if the file were never written, so
    // a fresh one reads it.
    auto loaded = NewSettings();
    loaded->Load();
    QCOMPARE(loaded->URL(), QStringLiteral("http://labels.example/api"));
    QCOMPARE(loaded->WebServiceURL(),
             QStringLiteral("http://labels.example/api/VelmoraWebServices.asmx?wsdl"));
    QVERIFY(loaded->Autoprint());
    // Parameters the test did not touch have to survive the save with their defaults, the color
    // and the procedure name below included.
    QVERIFY(!loaded->PrintDoubleLabel());
    QVERIFY(!loaded->PrintMultiplierAuto());
    QCOMPARE(loaded->PrintMultiplier(), 384);
    QCOMPARE(loaded->PrintDirection(), 2);
    QCOMPARE(loaded->PrintCommandType(), 1);
    QCOMPARE(loaded->FontSize(), 16);
    QCOMPARE(loaded->ThemeColor(), QRgb(0xFF4682B4));
    QCOMPARE(loaded->StoredProcedureName(), QStringLiteral("GetItems"));
    QFile file(IniPath());
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    QVERIFY(text.contains("Print Direction=2\n"));
    // The color is written as a signed 32-bit number: 0xFF4682B4 is 4282811060, and less
    // 4294967296 that gives -12156236.
    QVERIFY(text.contains("Theme Color=-12156236\n"));
}

void TestSettingsDialog::CancelChangesNothing() {
    const QByteArray before = "[Config]\nURL=backoffice:8080\nPrint Direction=1\n";
    WriteIni(before);
    auto settings = NewSettings();
    settings->Load();
    Open(*settings);
    auto* url = ControlAt<QPlainTextEdit>(pURL);
    url->setFocus();
    QTest::keyClicks(url, QStringLiteral("changed"));
    ControlAt<QComboBox>(pDirection)->setCurrentIndex(4);
    auto* host = FWindow->findChild<TInternalAsDialogForm*>();
    QTest::mouseClick(host->btnCancel, Qt::LeftButton, {}, host->btnCancel->rect().center());
    QCOMPARE(FAcceptCalls, 0);
    QCOMPARE(settings->URL(), QStringLiteral("backoffice:8080"));
    QCOMPARE(settings->PrintDirection(), 1);
    QFile file(IniPath());
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Equal to the last byte, so Cancel may not rewrite the file with the same values in another
    // order or with defaults added.
    QCOMPARE(file.readAll(), before);
}

void TestSettingsDialog::NumberWithoutAValueIsRefused_data() {
    QTest::addColumn<int>("param");
    QTest::addColumn<QString>("typed");
    QTest::newRow("font size emptied") << int(pFontSize) << "";
    // 101 and 5 are the nearest whole numbers outside the range 6 to 100, so a limit one too wide
    // fails a row.
    QTest::newRow("font size above 100") << int(pFontSize) << "101";
    QTest::newRow("font size below 6") << int(pFontSize) << "5";
    QTest::newRow("multiplier emptied") << int(pMultiplier) << "";
}

// Font size and multiplier always hold a number: an emptied box or one out of its
// range glows red and Save does nothing, instead of storing 0 or a moved value.
void TestSettingsDialog::NumberWithoutAValueIsRefused() {
    QFETCH(int, param);
    QFETCH(QString, typed);
    const QByteArray before = "[Config]\nFont Size=14\nPrint Multiplier=384\n";
    WriteIni(before);
    auto settings = NewSettings();
    settings->Load();
    Open(*settings);
    auto* box = ControlAt<QLineEdit>(param);
    box->setFocus();
    box->selectAll();
    // Empties the box on its own, since typing the empty text of the first and last row sends no
    // key and would leave the stored number in place.
    QTest::keyClick(box, Qt::Key_Backspace);
    QTest::keyClicks(box, typed);
    // The box has to accept the number while it is typed; the range is checked when Save is
    // clicked.
    QCOMPARE(box->text(), typed);
    auto* host = FWindow->findChild<TInternalAsDialogForm*>();
    QTest::mouseClick(host->btnOK, Qt::LeftButton, {}, host->btnOK->rect().center());
    QVERIFY(host->isVisible());
    QCOMPARE(FAcceptCalls, 0);
    // The glow is a graphics effect, and one that exists may be switched off, so both are checked.
    QVERIFY(box->graphicsEffect());
    QVERIFY(box->graphicsEffect()->isEnabled());
    QCOMPARE(settings->FontSize(), 14);
    QCOMPARE(settings->PrintMultiplier(), 384);
    QFile file(IniPath());
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), before);
}

void TestSettingsDialog::WhatPrintsNothingIsRefused_data() {
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<int>("param");     // the box that is refused
    QTest::addColumn<QString>("typed"); // null: the stored value is left as it opens
    QTest::addColumn<bool>("saved");
    const QByteArray usable = "[Config]\nPrint Multiplier=384\n";
    // The range is 8 to 65535, so 7 and 65536 are the nearest numbers that have to be refused.
    QTest::newRow("multiplier 0") << usable << int(pMultiplier) << "0" << false;
    QTest::newRow("multiplier 7, under a byte") << usable << int(pMultiplier) << "7" << false;
    QTest::newRow("multiplier 65536") << usable << int(pMultiplier) << "65536" << false;
    // The null text tells the test to type nothing: the refusal has to come for a value that was
    // already in the file.
    QTest::newRow("stored multiplier -5")
        << QByteArray("[Config]\nPrint Multiplier=-5\n") << int(pMultiplier) << QString() << false;
    QTest::newRow("stored command type 999")
        << QByteArray("[Config]\nCommand Type=999\n") << int(pCommandType) << QString() << false;
    // With the automatic width the number is not used: the dialog saves and keeps it.
    QTest::newRow("stored multiplier 0 beside the automatic width")
        << QByteArray("[Config]\nPrint Multiplier=0\nPrint Multiplier Auto=1\n") << int(pMultiplier)
        << QString() << true;
}

// A multiplier that prints nothing (the print width in dots: the label is enlarged by it
// div its width) and a command type that names no printer language are refused: the box
// glows, its caption says what it takes, and nothing is saved.
void TestSettingsDialog::WhatPrintsNothingIsRefused() {
    QFETCH(QByteArray, ini);
    QFETCH(int, param);
    QFETCH(QString, typed);
    QFETCH(bool, saved);
    WriteIni(ini);
    auto settings = NewSettings();
    settings->Load();
    const qint32 multiplier = settings->PrintMultiplier();
    const qint32 commandType = settings->PrintCommandType();
    Open(*settings);
    auto* host = FWindow->findChild<TInternalAsDialogForm*>();
    // With pMultiplier at 10 this finds "lblCaption10". The caption is checked in the command type
    // row as well, as it names the range before anything is refused.
    const QLabel* caption =
        host->findChild<QLabel*>(QStringLiteral("lblCaption%1").arg(int(pMultiplier)));
    QVERIFY(caption);
    QVERIFY2(caption->text().contains(QLatin1String("print width in dots, 8 to 65535")),
             qPrintable(caption->text()));
    // A stored -5 opens as an empty box: showing 8 instead would let Save store a width nobody
    // chose.
    if (param == pMultiplier && typed.isNull() && !saved)
        QCOMPARE(ControlAt<QLineEdit>(pMultiplier)->text(), QString()); // not moved into range
    if (param == pCommandType)
        QCOMPARE(ControlAt<QComboBox>(pCommandType)->currentIndex(), -1);
    if (!typed.isNull()) {
        auto* box = ControlAt<QLineEdit>(param);
        box->setFocus();
        box->selectAll();
        QTest::keyClick(box, Qt::Key_Backspace);
        QTest::keyClicks(box, typed);
        QCOMPARE(box->text(), typed);
    }
    QTest::mouseClick(host->btnOK, Qt::LeftButton, {}, host->btnOK->rect().center());
    QCOMPARE(FAcceptCalls, saved ? 1 : 0);
    QFile file(IniPath());
    QVERIFY(file.open(QIODevice::ReadOnly));
    if (saved) {
        // The unused 0 has to stay in the file as it was, neither refused nor raised to 8.
        QVERIFY(file.readAll().contains("Print Multiplier=0\n"));
        return;
    }
    QVERIFY(host->isVisible());
    QWidget* refused = ControlAt<QWidget>(param);
    QVERIFY(refused->graphicsEffect());
    QVERIFY(refused->graphicsEffect()->isEnabled());
    QCOMPARE(settings->PrintMultiplier(), multiplier);
    QCOMPARE(settings->PrintCommandType(), commandType);
    QCOMPARE(file.readAll(), ini);
}

// The settings folder cannot take the file: the user is told, under "Settings", and
// the caller is not told the settings were saved.
void TestSettingsDialog::FailedSaveIsNotAccepted() {
    // A file where the documents folder should be: no one, root included, can write
    // the settings file inside it.
    const QString documents = FDir->filePath(QStringLiteral("Documents"));
    // Makes way for the blocking file, as init has already created the folder.
    QVERIFY(QDir(documents).removeRecursively());
    QFile blocker(documents);
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    auto settings = NewSettings();
    settings->Load();
    Open(*settings);
    auto* url = ControlAt<QPlainTextEdit>(pURL);
    url->setFocus();
    url->selectAll();
    QTest::keyClicks(url, QStringLiteral("labels.example"));
    auto* fontSize = ControlAt<QLineEdit>(pFontSize);
    fontSize->setFocus();
    fontSize->selectAll();
    QTest::keyClicks(fontSize, QStringLiteral("20"));
    // With no file this is a first start, where Save is refused until a profile is chosen. Without
    // this line the dialog would stay open and the write would never be tried.
    ControlAt<QComboBox>(pPrinterProfile)->setCurrentIndex(0);
    // Tracks the form past its closing; should it be deleted, the pointer turns null instead of
    // dangling when ReportBeside compares it.
    QPointer<TInternalAsDialogForm> form = FWindow->findChild<TInternalAsDialogForm*>();
    QTest::mouseClick(form->btnOK, Qt::LeftButton, {}, form->btnOK->rect().center());
    QTRY_VERIFY(!form->isVisible());
    TInternalAsDialogForm* report = nullptr;
    // The assignment is inside the condition so that the search is repeated until the report
    // shows, and the last result is kept.
    QTRY_VERIFY((report = ReportBeside(form)));
    QCOMPARE(report->findChild<QLabel*>(QStringLiteral("lblTitle"))->text(),
             QStringLiteral("Settings"));
    QVERIFY(report->findChild<QLabel*>(QStringLiteral("lblMessage"))->text().contains(documents));
    QCOMPARE(FAcceptCalls, 0);
    // What was not saved is not in use either.
    QCOMPARE(settings->URL(), QString());
    QCOMPARE(settings->FontSize(), 11);
}

void TestSettingsDialog::LongCaptionsWrap_data() {
    QTest::addColumn<int>("width");
    QTest::newRow("phone") << 400;
    QTest::newRow("narrow") << 300;
}

// A caption longer than the box is wide goes on over more lines, all of them shown,
// and the control below it starts under its last line.
void TestSettingsDialog::LongCaptionsWrap() {
    QFETCH(int, width);
    // Has to come before Open, so the dialog is laid out for this width.
    FWindow->resize(width, 800);
    auto settings = NewSettings();
    settings->Load();
    Open(*settings);
    auto* host = FWindow->findChild<TInternalAsDialogForm*>();
    QWidget* page = host->sbInputControls->widget();
    bool wrapped = false;
    for (QLabel* caption : page->findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (!caption->objectName().startsWith(QLatin1String("lblCaption")) || caption->isHidden())
            continue;
        const QFontMetrics metrics(caption->font());
        // Measures the text wrapped at the label's own width; 10000 is just a height the captions
        // do not reach, so the result tells how tall the label has to be.
        const QRect needed = metrics.boundingRect(QRect(0, 0, caption->width(), 10000),
                                                  Qt::TextWordWrap, caption->text());
        // Wrapping breaks between words only, so one word wider than the label would show here.
        QVERIFY2(needed.width() <= caption->width(), qPrintable(caption->text()));
        QVERIFY2(caption->height() >= needed.height(), qPrintable(caption->text()));
        QVERIFY(page->rect().contains(caption->geometry()));
        // Without one caption that needs more than a line, the checks above would pass with no
        // wrapping tested at all.
        wrapped = wrapped || needed.height() > metrics.height();
        // "lblCaption" has 10 letters, so the rest is the index: "lblCaption13" gives 13, the font
        // size.
        const int index = caption->objectName().mid(10).toInt();
        QWidget* control = ControlAt<QWidget>(index);
        // bottom() is the top plus the height less 1: a caption at 20 that is 30 high ends at 49,
        // and a control at 50 passes.
        QVERIFY(control->y() >= caption->geometry().bottom());
    }
    // The last caption is longer than the box is wide, at either width.
    QVERIFY(wrapped);
}

// The engine the picture searches ask and the map's tiles: shown as stored, saved as typed.
void TestSettingsDialog::WebAddressesSaved() {
    WriteIni("[Config]\nMap tiles=http://tiles.intranet/{z}/{x}/{y}.png\n");
    auto settings = NewSettings();
    settings->Load();
    Open(*settings);
    // The file has no search host, so the box opens with the default and not empty.
    QCOMPARE(ControlAt<QPlainTextEdit>(pWebSearchHost)->toPlainText(),
             QStringLiteral("https://www.google.com"));
    QCOMPARE(ControlAt<QPlainTextEdit>(pMapTiles)->toPlainText(),
             QStringLiteral("http://tiles.intranet/{z}/{x}/{y}.png"));
    auto* host = ControlAt<QPlainTextEdit>(pWebSearchHost);
    host->setFocus();
    host->selectAll();
    QTest::keyClicks(host, QStringLiteral("https://search.intranet:8443"));
    auto* dialog = FWindow->findChild<TInternalAsDialogForm*>();
    QTest::mouseClick(dialog->btnOK, Qt::LeftButton, {}, dialog->btnOK->rect().center());
    QCOMPARE(FAcceptCalls, 1);

    auto loaded = NewSettings();
    loaded->Load();
    QCOMPARE(loaded->WebSearchHost(), QStringLiteral("https://search.intranet:8443"));
    QCOMPARE(loaded->MapTilesNormal(), QStringLiteral("http://tiles.intranet/{z}/{x}/{y}.png"));
    QCOMPARE(loaded->MapTilesSatellite(), TAppSettings::DefaultMapTilesSatellite());
}

void TestSettingsDialog::PrinterProfileChosen_data() {
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("custom");
    QTest::addColumn<QString>("stored"); // what the settings hold after Save
    QTest::newRow("preset") << "50 x 25 mm label, 300 dpi"
                            << ""
                            << "label-50x25-300";
    // The typed text is stored behind "custom:", while a preset is stored by its short name and
    // the designed streams by an empty text.
    QTest::newRow("custom") << "Custom"
                            << "12,60,30,mark,3"
                            << "custom:12,60,30,mark,3";
    QTest::newRow("back to designed") << "Designed"
                                      << ""
                                      << "";
    // A custom text that is wrong is refused like a failed save: nothing changes.
    QTest::newRow("wrong custom text") << "Custom"
                                       << "12,60"
                                       << "receipt-58";
}

void TestSettingsDialog::PrinterProfileChosen() {
    QFETCH(QString, caption);
    QFETCH(QString, custom);
    QFETCH(QString, stored);
    WriteIni("[Config]\nPrinter profile=receipt-58\n");
    auto settings = NewSettings();
    settings->Load();
    Open(*settings);
    auto* profile = ControlAt<QComboBox>(pPrinterProfile);
    QVERIFY(profile);
    QCOMPARE(profile->currentText(), QStringLiteral("58 mm receipt roll, 203 dpi"));
    // findText gives -1 for a caption that is not there, and setting -1 would clear the choice
    // without a complaint.
    QVERIFY(profile->findText(caption) >= 0);
    profile->setCurrentIndex(profile->findText(caption));
    if (!custom.isEmpty()) {
        auto* text = ControlAt<QPlainTextEdit>(pCustomProfile);
        QVERIFY(text);
        text->setFocus();
        text->selectAll();
        QTest::keyClicks(text, custom);
    }
    auto* host = FWindow->findChild<TInternalAsDialogForm*>();
    QTest::mouseClick(host->btnOK, Qt::LeftButton, {}, host->btnOK->rect().center());
    QCOMPARE(settings->PrinterProfile(), stored);
    auto loaded = NewSettings();
    loaded->Load();
    QCOMPARE(loaded->PrinterProfile(), stored);
    // The refused row is the one whose expected value equals the starting one, so that value alone
    // decides whether a save was due.
    QCOMPARE(FAcceptCalls, stored == QLatin1String("receipt-58") ? 0 : 1);
}

void TestSettingsDialog::FirstStartAsksForTheProfile_data() {
    QTest::addColumn<bool>("firstStart");
    QTest::addColumn<QString>("caption"); // chosen before Save; empty: none
    QTest::addColumn<QByteArray>("stored"); // the profile line Save writes; empty: none
    QTest::newRow("first start, nothing chosen") << true << QString() << QByteArray();
    QTest::newRow("first start, a label chosen")
        << true << "50 x 25 mm label, 300 dpi" << QByteArray("Printer profile=label-50x25-300\n");
    // The answer is kept even when it is the designed streams, so it is not asked again.
    QTest::newRow("first start, designed chosen")
        << true << "Designed" << QByteArray("Printer profile=\n");
    QTest::newRow("a file without a profile keeps the designed streams")
        << false << QString() << QByteArray();
}

// A new user is led to the two things that matter: the focus is in the address box, a
// line above it says what is needed, and on a first start Save waits for the printer's
// labels to be chosen. A file that never named a profile is not asked about.
void TestSettingsDialog::FirstStartAsksForTheProfile() {
    QFETCH(bool, firstStart);
    QFETCH(QString, caption);
    QFETCH(QByteArray, stored);
    if (!firstStart)
        WriteIni("[Config]\nURL=backoffice:8080\n");
    auto settings = NewSettings();
    settings->Load();
    // With no file there has never been an answer; a file without a profile line counts as
    // settled.
    QCOMPARE(settings->AsksForPrinterProfile(), firstStart);
    Open(*settings);
    auto* url = ControlAt<QPlainTextEdit>(pURL);
    QTRY_COMPARE(QApplication::focusWidget(), url);
    auto* hint = ControlAt<QLabel>(pHint);
    QVERIFY(hint);
    QVERIFY2(hint->text().contains(QLatin1String("back-office address")), qPrintable(hint->text()));
    QCOMPARE(hint->text().contains(QLatin1String("printer's labels")), firstStart);
    auto* profile = ControlAt<QComboBox>(pPrinterProfile);
    // Nothing is preselected on a first start, so that -1 marks the question as open; otherwise
    // entry 0 stands for the designed streams.
    QCOMPARE(profile->currentIndex(), firstStart ? -1 : 0);
    if (firstStart)
        QTest::keyClicks(url, QStringLiteral("labels.example"));
    if (!caption.isEmpty())
        profile->setCurrentIndex(profile->findText(caption));
    Save();
    auto* host = FWindow->findChild<TInternalAsDialogForm*>();
    if (firstStart && caption.isEmpty()) {
        QVERIFY(host->isVisible());
        QCOMPARE(FAcceptCalls, 0);
        QVERIFY(profile->graphicsEffect() && profile->graphicsEffect()->isEnabled());
        // A file left behind by the refused save could pass for an earlier setup, and the question
        // would not come again.
        QVERIFY(!QFile::exists(IniPath()));
        return;
    }
    QCOMPARE(FAcceptCalls, 1);
    const QByteArray text = IniText();
    // No profile line and an empty one are different: the line "Printer profile=" records that the
    // designed streams were chosen, its absence that no choice was made.
    if (stored.isEmpty())
        QVERIFY2(!text.contains("Printer profile"), text.constData());
    else
        QVERIFY2(text.contains(stored), text.constData());
    QVERIFY(!settings->AsksForPrinterProfile());
}

void TestSettingsDialog::NetworkPrinterAdded_data() {
    QTest::addColumn<QString>("list");    // typed over the list box
    QTest::addColumn<QString>("name");    // typed into the new printer's boxes
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("stored"); // null: refused, nothing saved
    QTest::addColumn<QString>("message");
    QTest::newRow("the first one") << "" << "Shelf" << "tcp://10.0.0.5:9100"
                                   << "Shelf|tcp://10.0.0.5:9100" << "";
    // The blanks around the new address are cut off, and the new entry goes to the end behind ";
    // ".
    QTest::newRow("beside one there")
        << "Desk|tcp://desk:9100" << "Shelf" << " tcp://10.0.0.5 "
        << "Desk|tcp://desk:9100; Shelf|tcp://10.0.0.5" << "";
    QTest::newRow("the list edited") << "Desk|tcp://desk:9100" << "" << ""
                                     << "Desk|tcp://desk:9100" << "";
    // An entry may be an address alone, and the list is written back with "; " between entries
    // where ";" was typed.
    QTest::newRow("an entry without a name") << "tcp://desk:9100;Shelf|serial:///dev/ttyUSB0"
                                             << "" << ""
                                             << "tcp://desk:9100; Shelf|serial:///dev/ttyUSB0"
                                             << "";
    QTest::newRow("an address without a scheme")
        << "" << "Shelf" << "10.0.0.5:9100" << QString()
        << "Unknown printer address '10.0.0.5:9100'";
    QTest::newRow("a name without an address")
        << "" << "Shelf" << "" << QString() << "The printer \"Shelf\" needs an address";
    // The message names the entry at fault, so it can be found in a longer list.
    QTest::newRow("a wrong address in the list")
        << "Desk|desk:9100" << "" << "" << QString() << "(printer \"Desk\")";
    // A ';' separates entries and a '|' separates name from address, so neither may be part of a
    // name.
    QTest::newRow("a name that would split the list")
        << "" << "A;B" << "tcp://10.0.0.5" << QString() << "cannot hold ';' or '|'";
}

// A network printer is added with its name and address, or edited in the list; an
// address printing could not use is refused under "Settings" and nothing is saved.
void TestSettingsDialog::NetworkPrinterAdded() {
    QFETCH(QString, list);
    QFETCH(QString, name);
    QFETCH(QString, address);
    QFETCH(QString, stored);
    QFETCH(QString, message);
    const QByteArray before =
        "[Config]\nURL=backoffice:8080\nNetwork printers=Old|tcp://old:9100\n";
    WriteIni(before);
    auto settings = NewSettings();
    settings->Load();
    Open(*settings);
    auto* listBox = ControlAt<QPlainTextEdit>(pNetworkPrinters);
    QCOMPARE(listBox->toPlainText(), QStringLiteral("Old|tcp://old:9100"));
    listBox->setFocus();
    listBox->selectAll();
    // Clears the old entry by hand, since an empty list text sends no keys and Old would stay in
    // the result.
    QTest::keyClick(listBox, Qt::Key_Backspace);
    QTest::keyClicks(listBox, list);
    // The control for a new printer is a compound of two boxes, found in the order they are
    // children of it: name first, then address. Another box in front would send the texts to the
    // wrong place, so the number is checked.
    const QList<QLineEdit*> boxes =
        ControlAt<QWidget>(pAddPrinter)->findChildren<QLineEdit*>();
    QCOMPARE(boxes.size(), 2);
    QTest::keyClicks(boxes.at(0), name);
    QTest::keyClicks(boxes.at(1), address);
    QPointer<TInternalAsDialogForm> form = FWindow->findChild<TInternalAsDialogForm*>();
    Save();
    if (!stored.isNull()) {
        QCOMPARE(FAcceptCalls, 1);
        QCOMPARE(settings->NetworkPrinters(), stored);
        auto loaded = NewSettings();
        loaded->Load();
        QCOMPARE(loaded->NetworkPrinters(), stored);
        return;
    }
    TInternalAsDialogForm* report = nullptr;
    QTRY_VERIFY((report = ReportBeside(form)));
    const QString shown = report->findChild<QLabel*>(QStringLiteral("lblMessage"))->text();
    QVERIFY2(shown.contains(message), qPrintable(shown));
    QCOMPARE(FAcceptCalls, 0);
    QCOMPARE(settings->NetworkPrinters(), QStringLiteral("Old|tcp://old:9100"));
    QCOMPARE(IniText(), before);
}

// Widgets need a QApplication, which this main function creates; a test main without the GUI would
// not do.
QTEST_MAIN(TestSettingsDialog)
#include "test_settings_dialog.moc"
