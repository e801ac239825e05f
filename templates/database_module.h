#pragma once

#include "data/sql_table_data_set.h"
#include "printing/print_labels.h"

#include <QObject>
#include <QSqlDatabase>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

// One line of a template's field lines: "Field,FontSize,ALIGN,STYLE,BARCODE".
struct TFieldLine {
    QString Field;
    qint32 FontSize = 0;
    TTextAlign Align = TTextAlign::Center;
    TFontStyles Style = TFontStyle::fsBold;
    TPrintLabelBarcodeType Barcode = TPrintLabelBarcodeType::None;
};

// Reads the field lines of a template. Lines end with CR LF, LF or CR; blank lines are
// skipped. A line with five parts takes its alignment, style and barcode words from
// parts 3 to 5; a shorter one takes the empty words (centred, bold, no barcode). A line
// without a font size, or with one that is not a whole number, fails with a message.
std::vector<TFieldLine> ReadFieldLines(const QString& dataFields);
// The same lines handed to `use` one at a time, each read just before its turn: whatever
// fails first, the reading of a line or its use, decides the error.
void ForEachFieldLine(const QString& dataFields, const std::function<void(const TFieldLine&)>& use);

TTextAlign StringToLabelAlign(const QString& input);
TFontStyles StringToLabelStyles(const QString& input);
TPrintLabelBarcodeType StringToBarcodeEnum(const QString& input);

// The template store: the SQLite file "Stikora.db" beside the program, its table
// Templates, and the conversion of a template and an item record into a label.
class TFolders;

class TDatabaseModule : public QObject {
    Q_OBJECT
public:
    // Shows a message in the platform's plain message box.
    using TMessageBox = std::function<void(const QString&)>;

    // `databasePath` empty: "Stikora.db" in the folder of the program's executable (as the
    // platform's folders report it).
    explicit TDatabaseModule(const QString& databasePath = QString(), TMessageBox messageBox = {},
                             QObject* parent = nullptr);
    ~TDatabaseModule() override;

    // Whether files can be made in `folder`: the store writes its journal beside itself.
    using TFolderWritable = std::function<bool(const QString& folder)>;

    static QString DefaultDatabasePath(const TFolders& folders);
    // The store the program opens. The shipped one beside the program when that folder
    // takes writes (a portable or development set-up). Otherwise, as when installed in a
    // system folder, the user's copy in the application's data folder, made once from the
    // shipped one and kept as it is from then on. With neither copy present, the shipped
    // path, so the usual missing-store message appears and nothing is created.
    static QString UserDatabasePath(const TFolders& folders,
                                    const TFolderWritable& writable = IsFolderWritable);
    // A real probe: a file can be made in the folder (file permission bits alone do not
    // tell, e.g. for root or on a read-only mount).
    static bool IsFolderWritable(const QString& folder);
    const QString& DatabasePath() const { return FDatabasePath; }
    // Opened on first use; a missing file is reported and never created.
    TSqlTableDataSet& TemplatesTable();

    // A new label of the template with `templateId`, filled from record `dataRecNo` of
    // `data`; none when no template has that ID.
    std::unique_ptr<TPrintLabels> GetTemplateAsPrintLabels(qint64 templateId, TDataSet& data,
                                                           int dataRecNo);
    // The ID of the first template named `name`; none when no template has that name.
    std::optional<qint64> TemplateIdByName(const QString& name);
    // The template at the table's current record with placeholder texts, for previews.
    std::unique_ptr<TPrintLabels> GetCurrentTemplateDummyLabels();
    static QString GetDataValuesConcatted(const TDataSet& data, const QStringList& fieldNames);
    // Replaces every template by the records of `ds` (Name, Height, Width, FontSize,
    // DataFields, Image as Base64 or null) in one transaction: on any failure the
    // templates stay as they were and the error goes to the caller. Documents from outside
    // are loaded with LoadTemplatesFromJson, which checks each member's kind first.
    // A template that comes back with the same name and content keeps its ID, so that
    // what names a template by its ID still finds it, and its picture when it comes
    // without one (templates are published without pictures); the others get new IDs.
    void ClearAndInsertData(TDataSet& ds);
    // The names of the stored templates `ds` holds no copy of (the same name and content):
    // what ClearAndInsertData(ds) would lose. Fails on a record it cannot read, as that does.
    QStringList TemplatesMissingFrom(TDataSet& ds);
    void DeleteAllTemplates();

    static const QString DummyText;

private:
    QSqlDatabase DbConnection();

    QString FDatabasePath;
    QString FConnectionName;
    TMessageBox FMessageBox;
    std::unique_ptr<TSqlTableDataSet> FTemplatesTable;
};
