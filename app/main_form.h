#pragma once

#include <QList>
#include <QPixmap>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <set>

#include "platform/sound_player.h"
#include "printing/printer_link.h"

class QComboBox;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QScrollArea;
class TAsRectangle;
class TBluetoothManager;
class TDatabaseModule;
class TMemDataSet;
class TPrintJournal;
class TPrintQueue;
class TRestModule;
struct TQueuedJob;

// The role a template entry keeps its tag in: the 1-based record number of its row in
// the template table when the list was filled.
constexpr int TemplateRecNoRole = Qt::UserRole + 2;
// The role a printer entry keeps the TPrinterChoice it was listed from in.
constexpr int PrinterChoiceRole = Qt::UserRole + 3;

// The window the operator works in after start-up: the printer choice, the template
// list and the dialogs that create, edit, delete and print templates. Closing it ends the
// program.
class TMainForm : public QWidget {
    Q_OBJECT
public:
    // Over the platform's Bluetooth and the template store beside the program.
    explicit TMainForm(QWidget* parent = nullptr);
    TMainForm(std::shared_ptr<TBluetoothManager> bluetooth, std::unique_ptr<TDatabaseModule> store,
              QWidget* parent = nullptr);
    ~TMainForm() override;

    TDatabaseModule& Store() const { return *FStore; }
    // The back-office client the new-template dialog asks for the item field names; not
    // owned.
    void SetRestModule(TRestModule* module);
    TRestModule* RestModule() const;

    // The label dialog of the selected template; nothing without a selection.
    void GenerateLabelDialog();
    // The printer chosen in the list, as it was listed; an empty address when none is.
    TPrinterChoice ChosenPrinter() const;
    std::shared_ptr<TBluetoothManager> Bluetooth() const { return FBluetooth; }
    // A link to the printers a printer index addresses, as the settings list them now.
    std::unique_ptr<TPrinterLink> CreatePrinterLink() const;
    // The link the print queue's jobs share while the settings stay as they are: a printer's
    // connection is kept open from one job to the next over the same link.
    std::shared_ptr<TPrinterLink> QueueLink() const;
    // How long printing waits for a printer's replies; tests shorten it.
    void SetPrinterTimeouts(int receiveTimeoutMs, int drainPauseMs);
    // The print queue of the window's labels, recording into the print journal.
    TPrintQueue& PrintQueue();
    // The print journal in the user's data folder; none when it cannot be opened (said once).
    TPrintJournal* PrintJournal();
    // A job for `printer` of the label `png` as the settings say now; throws "There is no
    // label picture to print" for a picture that cannot be read.
    TQueuedJob LabelJob(const QByteArray& png, int copies, int feedType,
                        const TPrinterChoice& printer) const;
    // The window's notices; a QtMultimedia player, made on first use, unless one is set.
    TSoundPlayer& SoundPlayer();
    void SetSoundPlayer(std::unique_ptr<TSoundPlayer> player);
    // The image list "OtherImages".
    const QList<QPixmap>& OtherImages() const;

    // Refills the template list from the template table, reopened.
    void LoadTemplates();
    // Refills cmbPrinter with the printers a printer index addresses and selects the
    // saved one.
    void LoadPrinters();
    // Printers, templates, then the service's templates in place of the local ones.
    void RefreshAll();
    // Replaces the local templates by the back-office's, behind a progress window; asks
    // first when templates only this device has would be lost.
    void GetTemplates();
    // Publishes the local templates to the back-office, behind a progress window, then
    // runs `afterwards` when it succeeded.
    void PutTemplates(const std::function<void()>& afterwards = {});
    // Offers the application package at the back-office address for download.
    void DownloadVersion();
    // Selects the entry of the template whose ID is `id`; false when there is none.
    bool SelectTemplate(qint64 id);
    // The menu of the selected template entry; nothing without a selection.
    void ShowItemMenu();
    void OpenDrawer();
    void CloseDrawer();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CreateTitleBar(QWidget* parent);
    void CreateContent(QWidget* parent);
    void CreateDrawer();
    QWidget* CreatePanel(QWidget* parent, const QString& name, const QString& header,
                         QWidget* body);
    void PlaceDrawer();
    // The template list's pull-to-refresh; true when it takes the event (a pull's moves).
    bool PullToRefresh(QEvent* event);
    // Opens the drawer on a swipe from the window's left edge; true when it did.
    bool EdgeSwipe(QObject* watched, QEvent* event);

    void AppendTemplateEntry(int recNo, const QString& name, const QString& detail, bool barcode);
    void ConfirmDelete(int recNo);
    void EditRecord(int recNo);
    void NewTemplateDialog();
    void ShowNewTemplateDialog(const QStringList& fieldNames);
    void EditTemplateDialog();
    void PrinterChosen(int index);
    void ShowSettings();
    void NotAvailableYet(const QString& what);
    void FeedTest();
    void ReplaceTemplates(const std::shared_ptr<TMemDataSet>& incoming);

    // The back-office transfers a tap starts; one of each kind runs at a time.
    enum class TTransfer { trGetTemplates, trPutTemplates, trFieldNames };
    // Marks a transfer of `kind` as running until the returned token and its copies are
    // gone (held by the transfer's closures, freed on this thread whichever way it ends);
    // none while one of that kind runs: a repeated tap is ignored.
    std::shared_ptr<void> BeginTransfer(TTransfer kind);
    // Jobs the last run left queued or half sent: offered once, to print or to drop.
    void OfferUnfinishedJobs();

    std::shared_ptr<TBluetoothManager> FBluetooth;
    std::unique_ptr<TDatabaseModule> FStore;
    QPointer<TRestModule> FRestModule;
    bool FBluetoothEnabled = false;
    // Where a press within the window's edge strip began, until it is released.
    std::optional<QPoint> FEdgePressAt;
    // A drag on the template list that started at its top: pulled far enough, it refreshes.
    std::optional<QPoint> FPullFrom;
    std::unique_ptr<TSoundPlayer> FSoundPlayer;
    int FPrinterReceiveTimeoutMs = TPrinterLink::ReceiveTimeoutMs;
    int FPrinterDrainPauseMs = TPrinterLink::DrainPauseMs;
    std::set<TTransfer> FTransfers;
    // The journal outlives the queue that records into it.
    std::unique_ptr<TPrintJournal> FJournal;
    bool FJournalTried = false;
    std::unique_ptr<TPrintQueue> FPrintQueue;
    bool FUnfinishedOffered = false;
    // QueueLink's link, and the printers setting it was made for.
    mutable std::shared_ptr<TPrinterLink> FQueueLink;
    mutable QString FQueueLinkPrinters;

    TAsRectangle* rectTopStrip = nullptr;
    TAsRectangle* rectTitleBar = nullptr;
    QLabel* imgMenu = nullptr;
    QLabel* lblTitle = nullptr;
    QLabel* imgSync = nullptr;
    QLabel* imgClose = nullptr;
    QScrollArea* sbContent = nullptr;
    QComboBox* cmbPrinter = nullptr;
    QListWidget* lvTemplates = nullptr;
    TAsRectangle* rectToolStrip = nullptr;
    QPushButton* btnNewTemplate = nullptr;
    TAsRectangle* rectBottomStrip = nullptr;
    TAsRectangle* rectDrawerShade = nullptr;
    TAsRectangle* rectDrawer = nullptr;
    QPushButton* btnSettings = nullptr;
    QPushButton* btnGetTemplates = nullptr;
    QPushButton* btnPutTemplates = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* btnUpdate = nullptr;
};

// A template's size as the list shows it: width "x" height, each the shortest decimal
// text of the number with the locale's decimal separator.
QString TemplateSizeText(double width, double height);
// Whether a template's field lines print a barcode (a "QR" or "Code128" line).
bool TemplateHasBarcode(const QString& dataFields);
