/*
 * Keeps the label templates in an SQLite table, turns their field lines into label lines, and
 * replaces the whole table from an incoming record set. The work goes through one named
 * connection, made on first use, and one table object whose current record is shared: lookups by
 * ID or name move it, and the preview reads the record it stands on. An import copies the stored
 * rows into memory, empties the table and inserts the new records, matching each with the copied
 * rows to carry over IDs and pictures, all in one transaction.
 */
#include "database_module.h"

#include "base/exception.h"
#include "data/base64_decoded.h"
#include "data/templates_json.h"
#include "platform/system_folders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryFile>
#include <cmath>
#include <limits>
#include <optional>

const QString TDatabaseModule::DummyText = QStringLiteral("Lorem ipsum dolor sit amet");

namespace {

// A template's size in whole pixels: the fraction dropped, and kept inside the integer
// range whatever the stored number.
qint32 WholePixels(double value) {
    const double whole = std::trunc(value);
    // Clamped while still a double, since casting a double outside the range of qint32 is
    // undefined: 3e9 gives 2147483647, while -2.7 has already become -2.
    return qint32(std::clamp(whole, double(std::numeric_limits<qint32>::min()),
                             double(std::numeric_limits<qint32>::max())));
}

TFieldLine ReadFieldLine(const QString& line, int number) {
    const QStringList parts = line.split(QLatin1Char(','));
    if (parts.size() < 2)
        throw TException(
            QStringLiteral("Field line %1 has no font size: '%2'").arg(number).arg(line));
    TFieldLine field;
    // Taken as it stands, unlike the size, which is trimmed: "Name , 12" gives the size 12 but the
    // field name "Name " with its space.
    field.Field = parts[0];
    bool ok = false;
    field.FontSize = parts[1].trimmed().toInt(&ok);
    if (!ok)
        throw TException(QStringLiteral("'%1' is not a valid integer value").arg(parts[1]));
    // Exactly five, not at least five: "Name,12,LEFT,THIN" and a line of six parts both come out
    // centred, bold and without a barcode, whatever words they hold.
    const bool fiveParts = parts.size() == 5;
    field.Align = StringToLabelAlign(fiveParts ? parts[2] : QString());
    field.Style = StringToLabelStyles(fiveParts ? parts[3] : QString());
    field.Barcode = StringToBarcodeEnum(fiveParts ? parts[4] : QString());
    return field;
}

// Real labels and previews both build their lines here, so the two differ in the text alone.
void AppendLine(TPrintLabels& labels, const TFieldLine& field, const QString& text) {
    TPrintLabel& line = labels.Add();
    line.Text = text;
    line.FontSize = field.FontSize;
    line.Align = field.Align;
    line.Style = field.Style;
    line.Barcode = field.Barcode;
}

} // namespace

void ForEachFieldLine(const QString& dataFields,
                      const std::function<void(const TFieldLine&)>& use) {
    // CR LF stands first in the pattern so that it counts as one break. Matched as two, it would
    // put an empty line after every real one and shift the line numbers in the errors.
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\n|\r"));
    const QStringList lines = dataFields.split(lineBreak);
    for (int i = 0; i < lines.size(); ++i)
        if (!lines[i].trimmed().isEmpty()) // the editors end every line with a line break
            use(ReadFieldLine(lines[i], i + 1));
}

// Parses every line before returning, so a bad last line fails before the caller has used the
// first.
std::vector<TFieldLine> ReadFieldLines(const QString& dataFields) {
    std::vector<TFieldLine> fields;
    ForEachFieldLine(dataFields, [&](const TFieldLine& field) { fields.push_back(field); });
    return fields;
}

TTextAlign StringToLabelAlign(const QString& input) {
    if (input == QLatin1String("LEFT"))
        return TTextAlign::Trailing;
    if (input == QLatin1String("RIGHT"))
        return TTextAlign::Leading;
    // The words are matched whole and by case, so "left" or " LEFT" ends up here, as the empty
    // word does.
    return TTextAlign::Center;
}

TFontStyles StringToLabelStyles(const QString& input) {
    if (input == QLatin1String("THIN"))
        return {};
    if (input == QLatin1String("UNDERLINE"))
        return TFontStyle::fsBold | TFontStyle::fsUnderline;
    if (input == QLatin1String("STRIKE OUT"))
        return TFontStyle::fsBold | TFontStyle::fsStrikeOut;
    // Bold is the rule for empty and unknown words too; THIN is the one word that takes it away,
    // and the other two add to it.
    return TFontStyle::fsBold;
}

TPrintLabelBarcodeType StringToBarcodeEnum(const QString& input) {
    if (input == QLatin1String("Code128"))
        return TPrintLabelBarcodeType::Code128;
    if (input == QLatin1String("QRCode"))
        return TPrintLabelBarcodeType::QRCode;
    return TPrintLabelBarcodeType::None;
}

QString TDatabaseModule::DefaultDatabasePath(const TFolders& folders) {
    return QDir(folders.ExecutablePath()).filePath(QStringLiteral("Stikora.db"));
}

QString TDatabaseModule::UserDatabasePath(const TFolders& folders,
                                          const TFolderWritable& writable) {
    QString shipped = DefaultDatabasePath(folders);
    if (writable(folders.ExecutablePath()))
        return shipped;
    // An existing copy is taken before the shipped file is looked at, so it goes on working when
    // the shipped one is gone.
    QString copy = QDir(folders.AppDataPath()).filePath(QStringLiteral("Stikora.db"));
    if (QFileInfo(copy).isFile())
        return copy;
    // Tested before the folder is made, so that no data folder appears when there is nothing to
    // put in it.
    if (!QFileInfo(shipped).isFile())
        return shipped;
    // QFile::copy writes a temporary file and renames it, so a copy cut short is never
    // mistaken for the user's store; the copy takes the shipped file's permissions, which
    // may lack the owner's write bit.
    if (!QDir().mkpath(folders.AppDataPath()) || !QFile::copy(shipped, copy))
        return shipped; // still readable; saving then reports why it cannot write
    QFile::setPermissions(copy, QFile::permissions(copy) | QFileDevice::ReadOwner |
                                    QFileDevice::WriteOwner);
    return copy;
}

bool TDatabaseModule::IsFolderWritable(const QString& folder) {
    if (!QFileInfo(folder).isDir())
        return false;
    // The X's are replaced to give a name not yet in use, so no existing file is touched, and the
    // probe deletes its file when it goes out of scope.
    QTemporaryFile probe(QDir(folder).filePath(QStringLiteral(".stikora-probe-XXXXXX")));
    return probe.open();
}

// Opens nothing: the table gets just the name of a connection that DbConnection registers later.
// Qt keeps connections in a process-wide list by name, so the object's address in the name keeps
// modules living side by side apart.
TDatabaseModule::TDatabaseModule(const QString& databasePath, TMessageBox messageBox,
                                 QObject* parent)
    : QObject(parent),
      FDatabasePath(databasePath.isEmpty() ? DefaultDatabasePath(TSystemFolders()) : databasePath),
      FConnectionName(QStringLiteral("stikora-templates-%1").arg(quintptr(this), 0, 16)),
      FMessageBox(std::move(messageBox)) {
    FTemplatesTable = std::make_unique<TSqlTableDataSet>();
    TSqlTableDataSet& table = *FTemplatesTable;
    table.SetName(QStringLiteral("Templates"));
    table.SetConnectionName(FConnectionName);
    table.SetTableName(QStringLiteral("Templates"));
    table.SetKeyField(QStringLiteral("ID"));
    AddTemplateFields(table);
}

TDatabaseModule::~TDatabaseModule() {
    // The table goes before its connection, as Qt wants nothing left using a connection that is
    // removed.
    FTemplatesTable.reset();
    if (QSqlDatabase::contains(FConnectionName)) {
        // `false` keeps Qt from opening a closed connection just to close it again. The handle is
        // a temporary, gone by the end of this statement, so none is held here when the connection
        // is removed.
        QSqlDatabase::database(FConnectionName, false).close();
        QSqlDatabase::removeDatabase(FConnectionName);
    }
}

// Opens the connection on first use. The file is provided with the application: when
// it is missing the user is told, and the connection is left pointing at no file so that
// the table cannot be opened; SQLite is never allowed to create an empty store.
QSqlDatabase TDatabaseModule::DbConnection() {
    // The connection is registered once in the module's life, so the message about a missing file
    // comes once too, not at every access.
    if (!QSqlDatabase::contains(FConnectionName)) {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), FConnectionName);
        if (QFileInfo(FDatabasePath).isFile())
            db.setDatabaseName(FDatabasePath);
        else if (FMessageBox)
            FMessageBox(QStringLiteral("DB not fonud"));
        if (!db.open())
            throw TException(db.lastError().text());
    }
    return QSqlDatabase::database(FConnectionName);
}

TSqlTableDataSet& TDatabaseModule::TemplatesTable() {
    // Needed before Open: the table knows its connection by name alone, and this call is what
    // registers it.
    DbConnection();
    // An open table is left as it is, so its current record survives from call to call;
    // GetCurrentTemplateDummyLabels relies on that.
    if (!FTemplatesTable->Active())
        FTemplatesTable->Open();
    return *FTemplatesTable;
}

std::unique_ptr<TPrintLabels>
TDatabaseModule::GetTemplateAsPrintLabels(qint64 templateId, TDataSet& data, int dataRecNo) {
    TSqlTableDataSet& table = TemplatesTable();
    bool found = false;
    // The break leaves the table on the template found, and the reads of its size and field lines
    // below depend on that position.
    for (table.First(); !table.Eof(); table.Next())
        if (table.FieldByName(QStringLiteral("ID")).AsLargeInt() == templateId) {
            found = true;
            break;
        }
    if (!found)
        return nullptr;
    auto labels = std::make_unique<TPrintLabels>();
    labels->SetWidth(WholePixels(table.FieldByName(QStringLiteral("Width")).AsFloat()));
    labels->SetHeight(WholePixels(table.FieldByName(QStringLiteral("Height")).AsFloat()));
    // Must come before the field values are read. The caller's record set stays on this record
    // afterwards.
    data.SetRecNo(dataRecNo);
    ForEachFieldLine(table.FieldByName(QStringLiteral("DataFields")).AsString(),
                     [&](const TFieldLine& field) {
                         AppendLine(*labels, field, data.FieldByName(field.Field).AsString());
                     });
    return labels;
}

std::unique_ptr<TPrintLabels> TDatabaseModule::GetCurrentTemplateDummyLabels() {
    TSqlTableDataSet& table = TemplatesTable();
    auto labels = std::make_unique<TPrintLabels>();
    labels->SetWidth(WholePixels(table.FieldByName(QStringLiteral("Width")).AsFloat()));
    labels->SetHeight(WholePixels(table.FieldByName(QStringLiteral("Height")).AsFloat()));
    // Field names are not looked up here, so a template previews without any item data.
    for (const TFieldLine& field :
         ReadFieldLines(table.FieldByName(QStringLiteral("DataFields")).AsString()))
        AppendLine(*labels, field, DummyText);
    return labels;
}

// Puts a space before each value, the first included: fields holding "x" and "y" give " x y". A
// name that `data` lacks adds nothing, not even the space.
QString TDatabaseModule::GetDataValuesConcatted(const TDataSet& data,
                                                const QStringList& fieldNames) {
    QString text;
    for (const QString& name : fieldNames)
        if (const TField* field = data.FindField(name))
            text += QLatin1Char(' ') + field->AsString();
    return text;
}

// Goes straight to the connection, past the table object, and does not reopen the table:
// ClearAndInsertData does that itself. Called outside a transaction, the deletion is final at
// once.
void TDatabaseModule::DeleteAllTemplates() {
    QSqlQuery qrHelper(DbConnection());
    if (!qrHelper.exec(QStringLiteral("DELETE FROM Templates")))
        throw TException(qrHelper.lastError().text());
}

namespace {

// A template's name and content. Two that agree are the same template: the picture is left
// out, as templates are published without it.
struct TTemplateContent {
    QString Name;
    double Height = 0;
    double Width = 0;
    qint64 FontSize = 0;
    QString DataFields;
    // Unset stands for a null picture; in an incoming record it makes the import fall back on the
    // stored one.
    std::optional<QByteArray> Image;

    bool SameTemplate(const TTemplateContent& other) const {
        // Sizes are compared exactly, so any change in the number, however small, makes another
        // template.
        return Name == other.Name && Height == other.Height && Width == other.Width &&
               FontSize == other.FontSize && Lines(DataFields) == Lines(other.DataFields);
    }

    // The field lines that make label lines: line ends and blank lines change nothing
    // printed, and a trip through the service may change them.
    static QStringList Lines(const QString& dataFields) {
        // "A,10", CR LF, a blank line and "B,12" equal "A,10", LF, "B,12". The lines themselves
        // are kept untrimmed and in order, so a changed space or a swapped pair does count.
        static const QRegularExpression lineEnd(QStringLiteral("\r\n|\n|\r"));
        QStringList lines;
        for (const QString& line : dataFields.split(lineEnd))
            if (!line.trimmed().isEmpty())
                lines << line;
        return lines;
    }
};

// The current record of a document's record set (the picture in Base64). Read whole before
// a row is started: a record missing a field or holding bad Base64 fails first.
TTemplateContent IncomingContent(TDataSet& ds) {
    TTemplateContent content;
    content.Name = ds.FieldByName(QStringLiteral("Name")).AsString();
    content.Height = ds.FieldByName(QStringLiteral("Height")).AsFloat();
    content.Width = ds.FieldByName(QStringLiteral("Width")).AsFloat();
    content.FontSize = ds.FieldByName(QStringLiteral("FontSize")).AsLargeInt();
    content.DataFields = ds.FieldByName(QStringLiteral("DataFields")).AsString();
    const TField& image = ds.FieldByName(QStringLiteral("Image"));
    if (!image.IsNull()) {
        content.Image = Base64Decoded(image.AsString());
        // Without this check a damaged picture would pass for a missing one, and the import would
        // go on without it.
        if (!content.Image)
            throw TException(QStringLiteral("The picture of template '%1' is not valid Base64")
                                 .arg(content.Name));
    }
    return content;
}

// A stored row held in memory during matching. `Taken` lets it match one incoming record at most:
// of two equal records facing one such row, the first gets its ID and the second counts as new.
struct TStoredTemplate {
    qint64 Id = 0;
    TTemplateContent Content;
    bool Taken = false;
};

// Copies each row with its picture, so the result stays usable after the rows are deleted and the
// table is closed. Leaves the table at its end.
std::vector<TStoredTemplate> StoredTemplates(TSqlTableDataSet& table) {
    std::vector<TStoredTemplate> stored;
    for (table.First(); !table.Eof(); table.Next()) {
        TStoredTemplate row;
        row.Id = table.FieldByName(QStringLiteral("ID")).AsLargeInt();
        row.Content.Name = table.FieldByName(QStringLiteral("Name")).AsString();
        row.Content.Height = table.FieldByName(QStringLiteral("Height")).AsFloat();
        row.Content.Width = table.FieldByName(QStringLiteral("Width")).AsFloat();
        row.Content.FontSize = table.FieldByName(QStringLiteral("FontSize")).AsLargeInt();
        row.Content.DataFields = table.FieldByName(QStringLiteral("DataFields")).AsString();
        const TField& image = table.FieldByName(QStringLiteral("Image"));
        if (!image.IsNull())
            row.Content.Image = image.AsBytes();
        stored.push_back(std::move(row));
    }
    return stored;
}

// The stored template `content` is a copy of, not taken by an earlier one; none when none is.
TStoredTemplate* Twin(std::vector<TStoredTemplate>& stored, const TTemplateContent& content) {
    // The first free row in table order wins. The caller marks it as taken, and must not let the
    // vector grow while it holds the pointer.
    for (TStoredTemplate& row : stored)
        if (!row.Taken && row.Content.SameTemplate(content))
            return &row;
    return nullptr;
}

} // namespace

std::optional<qint64> TDatabaseModule::TemplateIdByName(const QString& name) {
    TSqlTableDataSet& table = TemplatesTable();
    for (table.First(); !table.Eof(); table.Next())
        if (table.FieldByName(QStringLiteral("Name")).AsString() == name)
            return table.FieldByName(QStringLiteral("ID")).AsLargeInt();
    return std::nullopt;
}

QStringList TDatabaseModule::TemplatesMissingFrom(TDataSet& ds) {
    std::vector<TStoredTemplate> stored = StoredTemplates(TemplatesTable());
    // Records pair off one to one, as in the import: two equal stored rows and one copy in `ds`
    // leave the name listed once. An inactive `ds` counts as empty, so every stored name is
    // listed.
    if (ds.Active())
        for (ds.First(); !ds.Eof(); ds.Next())
            if (TStoredTemplate* twin = Twin(stored, IncomingContent(ds)))
                twin->Taken = true;
    QStringList missing;
    for (const TStoredTemplate& row : stored)
        if (!row.Taken)
            missing << row.Content.Name;
    return missing;
}

namespace {
void InsertTemplates(TSqlTableDataSet& table, TDataSet& ds, std::vector<TStoredTemplate>& stored) {
    for (ds.First(); !ds.Eof(); ds.Next()) {
        const TTemplateContent content = IncomingContent(ds);
        // A template that comes back unchanged keeps its ID (`--template N` still finds it)
        // and, when it comes without one, its picture.
        TStoredTemplate* twin = Twin(stored, content);
        // The incoming picture wins, then the twin's; with neither, the column is set to null.
        const std::optional<QByteArray> picture =
            content.Image || !twin ? content.Image : twin->Content.Image;
        table.Append();
        try {
            if (twin) {
                table.FieldByName(QStringLiteral("ID")).SetAsInteger(twin->Id);
                // Marking it before Post does no harm: a failed Post ends the whole import, and
                // the list with it.
                twin->Taken = true;
            }
            table.FieldByName(QStringLiteral("Name")).SetAsString(content.Name);
            table.FieldByName(QStringLiteral("Height")).SetAsFloat(content.Height);
            table.FieldByName(QStringLiteral("Width")).SetAsFloat(content.Width);
            table.FieldByName(QStringLiteral("FontSize")).SetAsInteger(content.FontSize);
            table.FieldByName(QStringLiteral("DataFields")).SetAsString(content.DataFields);
            table.FieldByName(QStringLiteral("Image"))
                .SetValue(picture ? QVariant(*picture) : QVariant());
            table.Post();
        } catch (...) {
            // Whatever the failure, no half-filled record is left behind; the error goes on.
            table.Cancel();
            throw;
        }
    }
}
} // namespace

void TDatabaseModule::ClearAndInsertData(TDataSet& ds) {
    QSqlDatabase db = DbConnection();
    TSqlTableDataSet& table = TemplatesTable();
    // The table works on the same connection, so its posts fall inside this transaction along with
    // the deletion.
    if (!db.transaction())
        throw TException(db.lastError().text());
    try {
        // Has to come before the deletion: from then on these copies are the one source of the old
        // IDs and pictures.
        std::vector<TStoredTemplate> stored = StoredTemplates(table);
        DeleteAllTemplates();
        if (ds.RecordCount() > 0) {
            // The deletion went past the table object, so it is reopened to start from the emptied
            // table. An empty `ds` skips this step and simply leaves no templates.
            table.Close();
            table.Open();
            InsertTemplates(table, ds, stored);
        }
        // Inside the try, so that a failed commit is rolled back like any other failure.
        if (!db.commit())
            throw TException(db.lastError().text());
    } catch (...) {
        db.rollback();
        // The table shows what the file holds again: the templates as they were.
        table.Close();
        // An error from reopening is dropped, so that the `throw` below passes on the one that
        // stopped the import.
        try {
            table.Open();
        } catch (const TException&) {
        }
        throw;
    }
    table.Close();
    table.Open();
}
