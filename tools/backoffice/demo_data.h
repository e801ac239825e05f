#pragma once

#include "item_record.h"
#include "template_record.h"

#include <QList>
#include <QStringView>

// What a new back-office database starts with: a few hundred flowers and plants, made the
// same way on every start, and the three sample templates the application ships.
class TDemoData {
public:
    static QList<TItemRecord> Items();
    static QList<TTemplateRecord> Templates();

    // The EAN-13 check digit of twelve digits.
    static int Ean13CheckDigit(QStringView twelveDigits);
};
