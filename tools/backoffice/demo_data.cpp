/*
 * Generates the demo items and label templates a new database is filled with. Items() combines
 * every plant kind with each colour and both sale forms, and derives number, price, barcode and
 * unit from the tables and a running counter. Nothing is random, so each run gives the same
 * records. Templates() returns three fixed label layouts.
 */
#include "demo_data.h"

#include "backoffice_exception.h"

#include <array>

namespace {

// Forms needs exactly two entries, since Items() loops over both.
struct TKind {
    const char* Name;
    const char* Forms[2]; // how it is sold
    const char* Unit;     // of a single stem or pot
    int BaseCents;        // price of the first form
};

// Cut flowers, pot plants and bedding plants; the second form costs more.
constexpr std::array<TKind, 25> Kinds{{
    {"Rose", {"single stem", "bunch of 10"}, "stem", 180},
    {"Tulip", {"bunch of 10", "bunch of 20"}, "bunch", 450},
    {"Carnation", {"single stem", "bunch of 10"}, "stem", 90},
    {"Chrysanthemum", {"spray", "pot 14 cm"}, "pot", 350},
    {"Gerbera", {"single stem", "bunch of 5"}, "stem", 140},
    {"Lily", {"stem 3 buds", "bunch of 5"}, "stem", 320},
    {"Sunflower", {"single stem", "bunch of 5"}, "stem", 210},
    {"Freesia", {"bunch of 10", "bunch of 20"}, "bunch", 390},
    {"Alstroemeria", {"bunch of 10", "bunch of 20"}, "bunch", 420},
    {"Lisianthus", {"single stem", "bunch of 10"}, "stem", 230},
    {"Ranunculus", {"bunch of 10", "bunch of 20"}, "bunch", 510},
    {"Anemone", {"bunch of 10", "bunch of 20"}, "bunch", 470},
    {"Peony", {"single stem", "bunch of 5"}, "stem", 390},
    {"Hydrangea", {"pot 14 cm", "pot 19 cm"}, "pot", 890},
    {"Orchid Phalaenopsis", {"pot 12 cm, 1 spike", "pot 12 cm, 2 spikes"}, "pot", 1190},
    {"Anthurium", {"pot 12 cm", "pot 17 cm"}, "pot", 1090},
    {"Cyclamen", {"pot 10.5 cm", "pot 13 cm"}, "pot", 350},
    {"Kalanchoe", {"pot 10.5 cm", "pot 12 cm"}, "pot", 290},
    {"Begonia", {"pot 12 cm", "hanging basket"}, "pot", 320},
    {"Geranium", {"pot 12 cm", "tray of 6"}, "pot", 270},
    {"Petunia", {"pot 9 cm", "tray of 6"}, "pot", 150},
    {"Pansy", {"pot 9 cm", "tray of 6"}, "pot", 120},
    {"Primula", {"pot 9 cm", "tray of 6"}, "pot", 110},
    {"Lavender", {"pot 13 cm", "pot 19 cm"}, "pot", 490},
    {"Heather", {"pot 11 cm", "tray of 6"}, "pot", 260},
}};

// The position sets the surcharge in Items(), from 0 cents for red to 100 for orange, so
// reordering changes prices as well as item numbers.
constexpr std::array<const char*, 6> Colours{"red", "white", "pink", "yellow", "purple", "orange"};

// A bunch, a tray or a basket is sold as such; otherwise the kind's own unit.
QString UnitOf(QLatin1String form, QLatin1String unit) {
    // The form wins over the kind: Chrysanthemum as "spray" gives "spray" although its unit is
    // "pot", while "pot 14 cm" matches nothing here and falls back to "pot".
    for (const char* whole : {"bunch", "tray", "spray"}) {
        if (form.startsWith(QLatin1String(whole)))
            return QLatin1String(whole);
    }
    if (form.startsWith(QLatin1String("hanging basket")))
        return QStringLiteral("basket");
    return unit;
}

// Whole cents as "12.34".
QString PriceText(int cents) {
    // The cents are padded to two digits, so 905 gives "9.05" and not "9.5". Expects an amount
    // that is not negative.
    return QStringLiteral("%1.%2").arg(cents / 100).arg(cents % 100, 2, 10, QLatin1Char('0'));
}

} // namespace

// For "200000000001" the sum is 2 * 1 + 1 * 3 = 5, so the check digit is 5 and the full barcode
// 2000000000015.
int TDemoData::Ean13CheckDigit(QStringView twelveDigits) {
    if (twelveDigits.size() != 12)
        throw TBackOfficeException(QStringLiteral("EAN-13 needs twelve digits"));
    int sum = 0;
    for (int i = 0; i < 12; ++i) {
        // digitValue() gives -1 for a character that is not a digit.
        const int digit = twelveDigits[i].digitValue();
        if (digit < 0)
            throw TBackOfficeException(QStringLiteral("EAN-13 needs twelve digits"));
        // Weights 1 and 3 alternate from the left.
        sum += digit * (i % 2 == 0 ? 1 : 3);
    }
    // The outer remainder turns 10 into 0 when the sum is a multiple of ten.
    return (10 - sum % 10) % 10;
}

// 25 kinds, 6 colours and 2 forms give 300 items, numbered 100001 to 100300. All numbers have six
// digits, so the text order used by the store's search is also the numeric one. A kind takes 12
// numbers in a row: Tulip starts at 100013, and inserting a kind shifts all those after it.
QList<TItemRecord> TDemoData::Items() {
    QList<TItemRecord> items;
    int number = 0;
    for (const TKind& kind : Kinds) {
        for (int colour = 0; colour < int(Colours.size()); ++colour) {
            for (int form = 0; form < 2; ++form) {
                ++number;
                // A small spread per colour keeps neighbouring prices apart; shop prices end in 9.
                const int raw = kind.BaseCents * (form == 0 ? 1 : 4) + colour * 20;
                // Replaces the last digit with 9. A pink Rose bunch is 180 * 4 + 2 * 20 = 760,
                // which becomes 769, or "7.69".
                const int cents = raw - raw % 10 + 9;
                // "20" is the in-store prefix: numbers a shop may give its own goods.
                const QString digits = QStringLiteral("20%1").arg(number, 10, 10, QLatin1Char('0'));
                TItemRecord item;
                item.No = QString::number(100000 + number);
                item.Description =
                    QStringLiteral("%1, %2, %3")
                        .arg(QLatin1String(kind.Name), QLatin1String(Colours[size_t(colour)]),
                             QLatin1String(kind.Forms[form]));
                item.Price = PriceText(cents);
                // The prefix and the ten padded digits make up the twelve that Ean13CheckDigit()
                // insists on.
                item.Barcode = digits + QString::number(Ean13CheckDigit(digits));
                item.Unit = UnitOf(QLatin1String(kind.Forms[form]), QLatin1String(kind.Unit));
                items << item;
            }
        }
    }
    return items;
}

QList<TTemplateRecord> TDemoData::Templates() {
    // Sets neither an Id nor an image; the database assigns the IDs on insert, in the order of the
    // list below.
    const auto make = [](const char* name, const char* lines) {
        TTemplateRecord record;
        record.Name = QLatin1String(name);
        record.Height = 350;
        record.Width = 450;
        record.FontSize = 10;
        record.DataFields = QLatin1String(lines);
        return record;
    };
    return {
        make("Text label", "Description,30,CENTER,NORMAL,NONE\r\nNo,20,LEFT,THIN,NONE\r\n"
                           "Price,30,RIGHT,UNDERLINE,NONE\r\nUnit,18,LEFT,THIN,NONE\r\n"),
        make("Code 128 label",
             "Description,24,CENTER,NORMAL,NONE\r\n"
             "Barcode,20,CENTER,NORMAL,Code128\r\nPrice,26,RIGHT,NORMAL,NONE\r\n"),
        make("QR label", "Description,24,CENTER,NORMAL,NONE\r\nNo,20,CENTER,NORMAL,QRCode\r\n"
                         "Price,26,LEFT,NORMAL,NONE\r\n"),
    };
}
