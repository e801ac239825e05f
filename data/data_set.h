#pragma once

#include "field.h"

#include <QFlags>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <vector>

using TRecord = std::vector<QVariant>;

class TFilterExpression;

enum class TDataSetState { dsInactive, dsBrowse, dsEdit, dsInsert, dsSetKey };

enum class TLocateOption { loCaseInsensitive = 0x1, loPartialKey = 0x2 };
Q_DECLARE_FLAGS(TLocateOptions, TLocateOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(TLocateOptions)

enum class TFilterOption { foCaseInsensitive = 0x1 };
Q_DECLARE_FLAGS(TFilterOptions, TFilterOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(TFilterOptions)

// A record set: ordered fields, records with a current one counted from 1, editing,
// a filter and locate. The cursor, editing and filtering live here; a backend keeps
// the records (FRows) and is told of opening, closing, posting and deleting.
//
// Moving, filtering, locating and closing first settle a pending edit: a modified
// record is posted, an unmodified one cancelled. Closing discards a pending edit.
class TDataSet : public QObject {
    Q_OBJECT
public:
    ~TDataSet() override;

    const QString& Name() const { return FName; }
    void SetName(const QString& name) { FName = name; }

    // Fields are defined while the set is closed.
    TField& AddField(const QString& name, TFieldType type, int size = 0, bool required = false);
    void ClearFields();
    int FieldCount() const { return int(FFields.size()); }
    TField& Fields(int index) const;
    TField* FindField(const QString& name) const;
    TField& FieldByName(const QString& name) const;
    QStringList FieldNames() const;

    void Open();
    void Close();
    bool Active() const { return FState != TDataSetState::dsInactive; }
    void SetActive(bool active) { active ? Open() : Close(); }
    TDataSetState State() const { return FState; }

    int RecordCount() const;
    bool IsEmpty() const { return RecordCount() == 0; }
    // 0 when there is no current record.
    int RecNo() const;
    void SetRecNo(int recNo);
    void First();
    void Next();
    void Prior();
    void Last();
    bool Bof() const { return FBof; }
    bool Eof() const { return FEof; }

    void Edit();
    void Insert();
    void Append();
    void Post();
    void Cancel();
    void Delete();
    bool Modified() const { return FModified; }
    void CheckBrowseMode();
    // Appends one record with the values in field order.
    void AppendRecord(const QVariantList& values);

    // Key search: SetKey, write the key fields, GotoKey.
    void SetKey();
    bool GotoKey();

    const QString& Filter() const { return FFilterText; }
    void SetFilter(const QString& filter);
    bool Filtered() const { return FFiltered; }
    void SetFiltered(bool filtered);
    TFilterOptions FilterOptions() const { return FFilterOptions; }
    void SetFilterOptions(TFilterOptions options);

    // keyFields: names separated by ";"; keyValues: one value, or a list with one value
    // per key field. Searches the visible records from the first; moves there when found.
    bool Locate(const QString& keyFields, const QVariant& keyValues, TLocateOptions options = {});

protected:
    explicit TDataSet(QObject* parent = nullptr);

    // Backend hooks. DoOpen fills FRows; DoClose may release them. DoPost stores a record
    // (old is null for a new one) and may complete it, e.g. with a generated key; DoDelete
    // removes one. Each throws to refuse, and the set is left as it was.
    virtual void DoOpen() {}
    virtual void DoClose() {}
    virtual void DoPost(TRecord& record, const TRecord* old);
    virtual void DoDelete(const TRecord& record);
    // Replaces every record; used by backends that load in bulk. The set must be open.
    void ReplaceRows(std::vector<TRecord> rows);

    void CheckActive() const;
    void CheckInactive() const;

    // The backends load, replace and store the records themselves.
    std::vector<TRecord> FRows; // NOLINT(misc-non-private-member-variables-in-classes)

private:
    friend class TField;
    const QVariant& CurrentValue(int fieldIndex) const;
    void WriteCurrentValue(const TField& field, const QVariant& value);

    qsizetype RowAt(qsizetype position) const;
    qsizetype PositionOfRow(qsizetype row) const;
    qsizetype CurrentRow() const;
    bool RowVisible(const TRecord& record) const;
    void RebuildView();
    void PlaceCursorAfterViewChange(qsizetype keepRow);
    std::unique_ptr<TFilterExpression> CompileFilter(const QString& text,
                                                     TFilterOptions options) const;
    void ChangeFilter(const QString& text, bool filtered, TFilterOptions options);
    void PostEdit();
    void PostInsert();
    void ValidateRequired() const;
    std::vector<std::pair<int, QVariant>> ResolveKeys(const QString& keyFields,
                                                      const QVariant& keyValues) const;
    bool MatchesKeys(const TRecord& record, const std::vector<std::pair<int, QVariant>>& keys,
                     TLocateOptions options) const;

    QString FName;
    std::vector<std::unique_ptr<TField>> FFields;
    TDataSetState FState = TDataSetState::dsInactive;

    // Visible records: all of FRows (FViewAll), or the rows listed in FView, ascending.
    bool FViewAll = true;
    std::vector<qsizetype> FView;
    qsizetype FCursor = -1;
    bool FBof = true;
    bool FEof = true;

    TRecord FBuffer;
    bool FModified = false;
    qsizetype FInsertPosition = -1;
    qsizetype FCursorBeforeInsert = -1;

    QString FFilterText;
    bool FFiltered = false;
    TFilterOptions FFilterOptions;
    std::unique_ptr<TFilterExpression> FFilter;
};
