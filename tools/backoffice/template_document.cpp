/*
 * Reads a JSON array of templates into records and refuses the whole upload at the first fault.
 * Parse checks the outer shape, then ReadTemplate checks and converts one element at a time, with
 * the member helpers handling the numbers. Each failure leaves as a TBadRequestException, so a
 * caller gets either the full list or none of it.
 */
#include "template_document.h"

#include "backoffice_exception.h"

#include "data/base64_decoded.h"
#include "data/json_document.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <cmath>
#include <limits>

namespace {

[[noreturn]] void Refuse(qsizetype index, const QString& message) {
    // Counted from 1 for the reader: a fault in element 0 is reported as "Template 1".
    throw TBadRequestException(QStringLiteral("Template %1: %2").arg(index + 1).arg(message));
}

double SizeMember(const QJsonObject& object, const QString& name, qsizetype index) {
    // An absent member reads as undefined, which is not a number, so Height and Width are
    // required. Zero is accepted.
    const QJsonValue value = object.value(name);
    if (!value.isDouble())
        Refuse(index, QStringLiteral("%1 must be a number").arg(name));
    const double number = value.toDouble();
    if (!std::isfinite(number) || number < 0)
        Refuse(index, QStringLiteral("%1 must be a finite number, not negative").arg(name));
    return number;
}

int FontSizeMember(const QJsonObject& object, qsizetype index) {
    const QJsonValue value = object.value(QLatin1String("FontSize"));
    const double number = value.toDouble(std::numeric_limits<double>::quiet_NaN());
    // JSON numbers arrive as doubles: 12 and 12.0 pass, 12.5 does not. The range check has to
    // precede the cast, because converting a double outside int's range is undefined behaviour.
    if (!value.isDouble() || !std::isfinite(number) || number != std::trunc(number) ||
        number < std::numeric_limits<int>::min() || number > std::numeric_limits<int>::max())
        Refuse(index, QStringLiteral("FontSize must be a whole number"));
    return int(number);
}

TTemplateRecord ReadTemplate(const QJsonValue& element, qsizetype index) {
    if (!element.isObject())
        Refuse(index, QStringLiteral("not an object"));
    const QJsonObject object = element.toObject();
    TTemplateRecord record;

    const QJsonValue id = object.value(QLatin1String("ID"));
    // The ID is checked for its type but not copied, so record.Id keeps its initial value whatever
    // the client sent.
    if (!id.isUndefined() && !id.isNull() && !id.isDouble())
        Refuse(index, QStringLiteral("ID must be a number or null"));

    const QJsonValue name = object.value(QLatin1String("Name"));
    if (!name.isString())
        Refuse(index, QStringLiteral("Name must be a text"));
    record.Name = name.toString();
    // Counted in code points, not in QString's UTF-16 units, so an emoji outside the basic plane
    // counts as one character, not two.
    if (record.Name.toUcs4().size() > TTemplateDocument::MaxNameLength)
        Refuse(index, QStringLiteral("Name is longer than %1 characters")
                          .arg(TTemplateDocument::MaxNameLength));

    record.Height = SizeMember(object, QStringLiteral("Height"), index);
    record.Width = SizeMember(object, QStringLiteral("Width"), index);
    record.FontSize = FontSizeMember(object, index);

    const QJsonValue fields = object.value(QLatin1String("DataFields"));
    if (!fields.isString())
        Refuse(index, QStringLiteral("DataFields must be a text"));
    // Stored with one kind of line break, whichever kind the client used.
    record.DataFields = TTemplateDocument::NormalLineBreaks(fields.toString());

    const QJsonValue image = object.value(QLatin1String("Image"));
    if (image.isString()) {
        const std::optional<QByteArray> decoded = Base64Decoded(image.toString());
        if (!decoded)
            Refuse(index, QStringLiteral("Image is not Base64"));
        // HasImage is set even when the text decodes to no bytes, which keeps an empty image
        // distinct from null or an absent member.
        record.Image = *decoded;
        record.HasImage = true;
    } else if (!image.isNull() && !image.isUndefined()) {
        Refuse(index, QStringLiteral("Image must be Base64 text or null"));
    }
    return record;
}

} // namespace

QString TTemplateDocument::NormalLineBreaks(const QString& text) {
    // The order matters: everything is first brought down to "\n", then widened. "a\r\nb\rc"
    // becomes "a\nb\nc" and then "a\r\nb\r\nc"; replacing "\r" before the pairs would turn the
    // first break into two.
    QString lines = text;
    lines.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    lines.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    lines.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    return lines;
}

QList<TTemplateRecord> TTemplateDocument::Parse(const QByteArray& json) {
    QJsonParseError error;
    const QJsonDocument document = ParseJsonDocument(json, &error);
    if (error.error != QJsonParseError::NoError)
        throw TBadRequestException(QStringLiteral("The templates are not valid JSON: %1 at %2")
                                       .arg(error.errorString())
                                       .arg(error.offset));
    // An empty array passes and gives an empty list, while a single template object without the
    // array around it is refused.
    if (!document.isArray())
        throw TBadRequestException(QStringLiteral("The templates must be a JSON array"));
    const QJsonArray elements = document.array();
    QList<TTemplateRecord> templates;
    templates.reserve(elements.size());
    for (qsizetype i = 0; i < elements.size(); ++i)
        templates << ReadTemplate(elements[i], i);
    return templates;
}
