#include "dialogs/as_number_text.h"

namespace {
// `text` is a number in the C form: the locale's signs and separator replace the C ones.
QString Localized(QString text, const QLocale& locale) {
    text.replace(QLatin1Char('.'), locale.decimalPoint());
    text.replace(QLatin1Char('-'), locale.negativeSign());
    return text;
}
} // namespace

QString UpToFourDecimalsText(double value, const QLocale& locale) {
    QString text = QString::number(value, 'f', 4);
    if (text.contains(QLatin1Char('.'))) {
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(QLatin1Char('.')))
            text.chop(1);
    }
    // A value that rounds to nothing has no sign.
    if (text == QLatin1String("-0"))
        text = QStringLiteral("0");
    return Localized(text, locale);
}

QString ThreeDecimalsText(double value, const QLocale& locale) {
    QString text = QString::number(value, 'f', 3);
    if (text.startsWith(QLatin1String("0.")))
        text.remove(0, 1);
    else if (text.startsWith(QLatin1String("-0.")))
        text.remove(1, 1);
    if (text == QLatin1String("-.000"))
        text = QStringLiteral(".000");
    return Localized(text, locale);
}
