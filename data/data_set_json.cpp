#include "data_set_json.h"

#include "data/data_set_exception.h"
#include "field_value.h"
#include "json_document.h"
#include "mem_data_set.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QSet>

namespace {

[[noreturn]] void ThrowNotRecords(const QByteArray& json) {
    // Enough bytes for 200 characters of any script, then cut to characters.
    const QString received = QString::fromUtf8(json.left(800)).left(200);
    throw TDataSetException(
        QStringLiteral("Expected a JSON array of objects, received: %1").arg(received));
}

QJsonArray ParseRecords(const QByteArray& json) {
    QJsonParseError error;
    const QJsonDocument doc = ParseJsonDocument(json, &error);
    if (error.error != QJsonParseError::NoError || !doc.isArray())
        ThrowNotRecords(json);
    QJsonArray records = doc.array();
    for (const QJsonValue record : records)
        if (!record.isObject())
            ThrowNotRecords(json);
    return records;
}

// A member as a text field keeps it: JSON's own spelling for numbers, Booleans,
// objects and arrays.
QVariant AsText(const QJsonValue& value) {
    switch (value.type()) {
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        return {};
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Double:
        return FieldValue::ToText(value.toVariant());
    case QJsonValue::Array:
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    case QJsonValue::Object:
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    }
    return {};
}

QVariant ForField(const QJsonValue& value, TFieldType type) {
    if (IsTextFieldType(type) || value.isArray() || value.isObject())
        return AsText(value);
    return value.toVariant();
}

// QJsonObject sorts its keys, so the order of the member names is read from the text:
// the keys of the objects directly inside the top array. The text has already parsed.
QStringList MemberNamesInOrder(const QByteArray& json) {
    QStringList names;
    QSet<QByteArray> seenRaw;
    QSet<QString> seen;
    std::vector<char> containers; // '[' or '{'
    bool expectKey = false;
    const qsizetype n = json.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char c = json[i];
        switch (c) {
        case '[':
        case '{':
            containers.push_back(c);
            expectKey = c == '{';
            break;
        case ']':
        case '}':
            containers.pop_back();
            expectKey = false;
            break;
        case ',':
            expectKey = !containers.empty() && containers.back() == '{';
            break;
        case '"': {
            const qsizetype begin = i;
            for (++i; i < n && json[i] != '"'; ++i)
                if (json[i] == '\\')
                    ++i;
            if (expectKey && containers.size() == 2) {
                const QByteArray raw = json.mid(begin, i - begin + 1);
                if (!seenRaw.contains(raw)) {
                    seenRaw.insert(raw);
                    const QString name =
                        QJsonDocument::fromJson("[" + raw + "]").array().at(0).toString();
                    if (!seen.contains(name)) {
                        seen.insert(name);
                        names << name;
                    }
                }
            }
            expectKey = false;
            break;
        }
        default:
            break;
        }
    }
    return names;
}

} // namespace

void LoadDataSetFromJson(TMemDataSet& target, const QByteArray& json,
                         const TJsonRecordCheck& check) {
    const QJsonArray objects = ParseRecords(json);
    if (check)
        for (qsizetype i = 0; i < objects.size(); ++i)
            check(i, objects[i].toObject());
    std::vector<TRecord> records;
    records.reserve(std::size_t(objects.size()));

    if (target.FieldCount() > 0) {
        for (const QJsonValue item : objects) {
            const QJsonObject object = item.toObject();
            TRecord record(std::size_t(target.FieldCount()));
            for (auto it = object.begin(); it != object.end(); ++it)
                if (const TField* field = target.FindField(it.key()))
                    record[std::size_t(field->Index())] = ForField(it.value(), field->DataType());
            records.push_back(std::move(record));
        }
        target.LoadRecords(std::move(records));
        return;
    }

    // No fields: the member names make them, in the order they are first seen. Names
    // that differ only in letter case make one field, as field names ignore case; a
    // blank name cannot name a field and is passed over.
    QStringList names;
    QHash<QString, int> columnOf; // case-folded name -> column
    for (const QString& name : MemberNamesInOrder(json)) {
        const QString key = name.toCaseFolded();
        if (name.trimmed().isEmpty() || columnOf.contains(key))
            continue;
        columnOf.insert(key, int(names.size()));
        names << name;
    }
    for (const QJsonValue item : objects) {
        const QJsonObject object = item.toObject();
        TRecord record(std::size_t(names.size()));
        for (auto it = object.begin(); it != object.end(); ++it) {
            const auto column = columnOf.constFind(it.key().toCaseFolded());
            if (column != columnOf.cend())
                record[std::size_t(*column)] = AsText(it.value());
        }
        records.push_back(std::move(record));
    }
    target.Close();
    target.ClearFields();
    for (const QString& name : names)
        target.AddField(name, TFieldType::ftWideString);
    target.LoadRecords(std::move(records));
}
