#pragma once

#include <QString>
#include <QStringList>

// One item of the back-office: every field is text, as the service answers it.
struct TItemRecord {
    QString No;
    QString Description;
    QString Price;
    QString Barcode;
    QString Unit;

    // The field names in answer order; also the column names of the Items table.
    static QStringList FieldNames() {
        return {QStringLiteral("No"), QStringLiteral("Description"), QStringLiteral("Price"),
                QStringLiteral("Barcode"), QStringLiteral("Unit")};
    }

    QStringList Values() const { return {No, Description, Price, Barcode, Unit}; }

    bool operator==(const TItemRecord&) const = default;
};
