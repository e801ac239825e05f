/*
 * Checks downloaded templates member by member while the JSON types are still visible, and defines
 * the fields of a template table. LoadTemplatesFromJson passes LoadDataSetFromJson a callback that
 * runs a TTemplateCheck on one object. The check stops at the first problem by throwing a
 * TDataSetException, which Refuse words with the template's position and name.
 */
#include "templates_json.h"

#include "base64_decoded.h"
#include "data/data_set_exception.h"
#include "data_set.h"
#include "data_set_json.h"
#include "field_value.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <cmath>
#include <optional>

namespace {

// A text member's text: a JSON string, or a number in the adapter's spelling of it.
std::optional<QString> TextOf(const QJsonValue& value) {
    if (value.isString())
        return value.toString();
    if (value.isDouble())
        return FieldValue::ToText(value.toVariant());
    return std::nullopt;
}

// A check for one template, made and used within a single callback. It holds the object by
// reference, so it must not outlive it.
class TTemplateCheck {
public:
    TTemplateCheck(qsizetype index, const QJsonObject& object) : FIndex(index), FObject(object) {}

    void Run() const {
        // The order decides which problem is reported when a template has several, since the first
        // one throws.
        Check(QStringLiteral("Name"), &TTemplateCheck::Text);
        Check(QStringLiteral("Height"), &TTemplateCheck::Size);
        Check(QStringLiteral("Width"), &TTemplateCheck::Size);
        Check(QStringLiteral("FontSize"), &TTemplateCheck::Whole);
        Check(QStringLiteral("DataFields"), &TTemplateCheck::Text);
        Check(QStringLiteral("Image"), &TTemplateCheck::Picture);
    }

private:
    using TMemberCheck = void (TTemplateCheck::*)(const QString&, const QJsonValue&) const;

    // Every member spelled like `name` in any letter case: the adapter makes one field of
    // them all, so each must pass.
    QList<QJsonValue> Members(const QString& name) const {
        // Keys that differ only in case are distinct in a QJsonObject, so "Name" and "NAME" may
        // both be present and both are returned.
        const QString folded = name.toCaseFolded();
        QList<QJsonValue> values;
        for (auto it = FObject.begin(); it != FObject.end(); ++it)
            if (it.key().toCaseFolded() == folded)
                values << it.value();
        return values;
    }

    void Check(const QString& name, TMemberCheck check) const {
        const QList<QJsonValue> values = Members(name);
        if (values.isEmpty())
            Refuse(QStringLiteral("Field '%1' not found").arg(name));
        for (const QJsonValue& value : values)
            (this->*check)(name, value);
    }

    void Text(const QString& name, const QJsonValue& value) const {
        if (!TextOf(value))
            Refuse(QStringLiteral("%1 must be a text").arg(name));
    }

    void Size(const QString& name, const QJsonValue& value) const {
        // Null, booleans, arrays and objects are refused by their JSON type, before the conversion
        // sees them.
        if (!value.isDouble() && !value.isString())
            Refuse(QStringLiteral("%1 must be a number greater than 0").arg(name));
        const double size = Converted(name, value, TFieldType::ftFloat).toDouble();
        // Written as a negation so that NaN fails too: NaN > 0 is false, whereas a test for size
        // <= 0 would let it through.
        if (!(size > 0))
            Refuse(QStringLiteral("%1 must be a number greater than 0").arg(name));
    }

    void Whole(const QString& name, const QJsonValue& value) const {
        if (!value.isDouble() && !value.isString())
            Refuse(QStringLiteral("%1 must be a whole number").arg(name));
        // The result is not needed: the conversion is run for the exception it throws when the
        // value does not fit the integer field.
        Converted(name, value, TFieldType::ftInteger);
    }

    void Picture(const QString& name, const QJsonValue& value) const {
        // Null means a template without a picture; the member itself must still be present, as
        // Check requires.
        if (value.isNull())
            return;
        if (!value.isString())
            Refuse(QStringLiteral("%1 must be Base64 text or null").arg(name));
        if (!Base64Decoded(value.toString()))
            Refuse(QStringLiteral("%1 is not valid Base64").arg(name));
    }

    // The value as the store's column of that kind takes it, by the record set's rules.
    QVariant Converted(const QString& name, const QJsonValue& value, TFieldType type) const {
        // The conversion's own message names no template, so it is passed on through Refuse.
        // Refuse does not return, which is why the catch branch needs no value.
        try {
            return FieldValue::Convert(value.toVariant(), type, name);
        } catch (const TDataSetException& e) {
            Refuse(e.Message());
        }
    }

    [[noreturn]] void Refuse(const QString& problem) const {
        // Positions are counted from 1 in messages: index 0 is reported as template 1.
        const QString position = QString::number(FIndex + 1);
        // The first Name member with a readable text labels the message. If there is none, as when
        // Name itself is missing or an object, the position alone has to do.
        for (const QJsonValue& name : Members(QStringLiteral("Name")))
            if (const std::optional<QString> text = TextOf(name))
                throw TDataSetException(
                    QStringLiteral("Template %1 '%2': %3").arg(position, *text, problem));
        throw TDataSetException(QStringLiteral("Template %1: %2").arg(position, problem));
    }

    qsizetype FIndex;
    const QJsonObject& FObject;
};

} // namespace

void LoadTemplatesFromJson(TMemDataSet& target, const QByteArray& json) {
    LoadDataSetFromJson(target, json, [](qsizetype index, const QJsonObject& object) {
        TTemplateCheck(index, object).Run();
    });
}

void AddTemplateFields(TDataSet& table) {
    // ID belongs to the table but is not among the members TTemplateCheck looks for, so a template
    // may come without one.
    table.AddField(QStringLiteral("ID"), TFieldType::ftAutoInc, 0, true);
    table.AddField(QStringLiteral("Name"), TFieldType::ftWideString, 50);
    table.AddField(QStringLiteral("Height"), TFieldType::ftFloat);
    table.AddField(QStringLiteral("Width"), TFieldType::ftFloat);
    table.AddField(QStringLiteral("FontSize"), TFieldType::ftInteger);
    table.AddField(QStringLiteral("DataFields"), TFieldType::ftWideMemo);
    table.AddField(QStringLiteral("Image"), TFieldType::ftBlob);
}
