/*
 * Checks typed text on two levels. A validator owned by the box rejects keystrokes that could
 * never become a number, but lets incomplete or out-of-range text stand. Value() and IsRefused()
 * then judge the whole text against the same range. The validator reads the limits and decimals
 * from its box at each check, so changing them needs no new validator.
 */
#include "dialogs/controls/as_number_edit.h"

#include <QRegularExpression>
#include <QValidator>

namespace {

// Accepts what can still become a number of the box while typing. A number out of
// range is kept as typed: the form refuses it, so the person sees what is wrong
// instead of a value quietly moved into the range.
class TNumberValidator : public QValidator {
public:
    explicit TNumberValidator(TAsNumberEdit* edit) : QValidator(edit), FEdit(edit) {}

    // With two decimals the pattern lets "-", "12." and ".5" through but stops "1.234". For a
    // range of 10 to 20, "1" is Intermediate, so typing can go on to "15".
    State validate(QString& input, int&) const override {
        if (input.isEmpty())
            return Acceptable;
        const QString pattern =
            FEdit->Decimals() > 0 ? QStringLiteral("^-?\\d*(\\.\\d{0,%1})?$").arg(FEdit->Decimals())
                                  : QStringLiteral("^-?\\d*$");
        if (!QRegularExpression(pattern).match(input).hasMatch())
            return Invalid;
        // A range without negative numbers refuses the minus sign at once, since no further typing
        // could make it fit.
        if (input.startsWith(QLatin1Char('-')) && FEdit->Min() >= 0)
            return Invalid;
        bool ok = false;
        const double value = input.toDouble(&ok);
        if (!ok)
            return Intermediate;
        return value < FEdit->Min() || value > FEdit->Max() ? Intermediate : Acceptable;
    }

    // Text that is no number, such as a lone "-", is cleared; a number outside the range is left
    // untouched.
    void fixup(QString& input) const override {
        bool ok = false;
        const double value = input.toDouble(&ok);
        if (!ok)
            input.clear();
        else if (value >= FEdit->Min() && value <= FEdit->Max())
            input = FEdit->FormatValue(value);
    }

private:
    TAsNumberEdit* FEdit;
};

} // namespace

TAsNumberEdit::TAsNumberEdit(QWidget* owner) : QLineEdit(owner) {
    setValidator(new TNumberValidator(this));
    setInputMethodHints(Qt::ImhFormattedNumbersOnly);
}

void TAsNumberEdit::SetRange(double min, double max) {
    // The ends may come in either order: (10, 2) gives 2 to 10. Text already in the box is not
    // changed.
    FMin = qMin(min, max);
    FMax = qMax(min, max);
}

void TAsNumberEdit::SetDecimals(int value) {
    FDecimals = qBound(0, value, 10);
}

std::optional<double> TAsNumberEdit::Value() const {
    bool ok = false;
    const double value = text().trimmed().toDouble(&ok);
    if (!ok || value < FMin || value > FMax)
        return std::nullopt;
    return value;
}

bool TAsNumberEdit::IsRefused(bool required) const {
    if (text().trimmed().isEmpty())
        return required;
    return !Value();
}

QString TAsNumberEdit::FormatValue(double value) const {
    // With a range of 0 to 10 and two decimals, 12.5 becomes "10.00".
    return QString::number(qBound(FMin, value, FMax), 'f', FDecimals);
}

void TAsNumberEdit::SetValue(double value) {
    setText(FormatValue(value));
}
