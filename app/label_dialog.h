#pragma once

#include <QByteArray>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>
#include <memory>

class QComboBox;
class QLineEdit;
class QWidget;
class TAsInputParam;
class TAsInputParams;
class TAsPictureView;
class TDataSet;
class TMainForm;
class TMemDataSet;
class TPrintLabels;

// The caption of an item entry, built from the current record of the found items; it may
// throw, and that item is then left out of the list.
using TItemCaption = std::function<QString(const TDataSet& items)>;

// The label dialog: search boxes for the back-office, the found items, a preview of the
// template filled with the chosen item, and printing it on the main window's printer. The
// dialog's callbacks share this object; it outlives the dialog while a search, a barcode
// picture or a print is under way, and a late answer finds no controls and changes nothing.
class TLabelDialog : public std::enable_shared_from_this<TLabelDialog> {
public:
    static constexpr int MaxItems = 50;

    // Opens the dialog for the template with `templateId`, titled `title`. Without
    // `caption`, an item is shown by the fields of "Search item display field".
    static void Open(TMainForm& form, qint64 templateId, const QString& title,
                     TItemCaption caption = {});

    // The feed types the "Feed Type" entries name, in feed-type order.
    static QStringList FeedTypeNames();
    // The search-box names "Remote param name" gives: split at commas, empty pieces kept
    // except a trailing one; none for an empty setting.
    static QStringList SearchBoxNames(const QString& setting);

    TLabelDialog(TMainForm& form, qint64 templateId, TItemCaption caption);

private:
    void Build(const QString& title);
    bool Shown() const;
    // The search boxes' texts, in order.
    QStringList BoxTexts() const;
    // Enter in search box `box`: searched at once; printing on its own, after the scans
    // before it.
    void Scanned(int box, const QString& text);
    void NextScan();
    // The scan being handled has printed, or shown why not: the next may go.
    void ScanDone();
    // A pause after typing: the boxes as they are.
    void Search(const QString& text);
    void SearchFor(const QStringList& texts);
    void SearchFinished(const std::shared_ptr<TMemDataSet>& found, int searchNo,
                        const QString& searched);
    // Says in the dialog why a search gave nothing, with the sound, and leaves the box
    // ready for the next scan.
    void SearchFailed(int searchNo, const QString& message);
    // The entry of FItems whose key field (the first of "Search item display field") or
    // "Barcode" field equals `searched`; -1 when none or more than one does.
    int ExactMatch(TDataSet& items, const QString& searched) const;
    void Preview(const QString& text);
    void DrawFor(const QString& text, bool autoprint);
    // The item a preview shows, for the print journal: its key field and its caption.
    struct TPreviewItem {
        QString Key;
        QString Caption;
    };
    // The key field: the first of "Search item display field".
    static QString KeyField();
    void DrawPreview(const TPrintLabels& labels, int previewNo, bool autoprint,
                     const TPreviewItem& item);
    void ClearPreview();
    // Print: the drawn label goes into the print queue, and the dialog waits for the next scan.
    void Enqueue();
    TAsInputParam* Param(const QString& name) const;

    QPointer<TMainForm> FForm;
    qint64 FTemplateId;
    // The template's name as the list showed it: how it is found again under a new ID.
    QString FTemplateName;
    TItemCaption FCaption;
    bool FEscPos = false;
    // Owned by the dialog host: valid while FHost exists.
    TAsInputParams* FParams = nullptr;
    QPointer<QWidget> FHost;
    QList<QPointer<QLineEdit>> FSearchBoxes;
    QPointer<QComboBox> FItems;
    QPointer<TAsPictureView> FPreview;
    // The items of the latest finished search; each entry of FItems keeps its record number.
    std::shared_ptr<TMemDataSet> FRestData;
    // Read by the search work to skip a request a later search has made pointless.
    std::atomic<int> FLatestSearch = 0;
    int FLatestPreview = 0;
    bool FAutoprintPending = false;
    // Scans (the boxes' texts each) waiting while one is searched, drawn and queued.
    QList<QStringList> FScans;
    bool FScanning = false;
    // The preview as drawn, losslessly: what is printed.
    QByteArray FPreviewPng;
    qint32 FPreviewWidth = 0;
    TPreviewItem FPreviewItem;
};
