/*
 * Judges what stands in an input's control, not the stored Value, and words the reason for
 * refusing it; an empty text means allowed. Number kinds are checked box by box, with or without
 * Validate, while other kinds are checked only for a missing value and only when Validate is set.
 */
#include "dialogs/as_input_refusal.h"

#include "dialogs/as_input_kinds.h"
#include "dialogs/as_input_params.h"
#include "dialogs/controls/as_number_edit.h"

#include <algorithm>

namespace {

QString RequiredText() {
    return QStringLiteral("A value is required");
}

// The number boxes of a number input: the control itself, or the fields of its panel.
QList<const TAsNumberEdit*> NumberBoxes(const QWidget* control) {
    QList<const TAsNumberEdit*> boxes;
    // findChildren does not return the widget it is called on, so a control that is itself the box
    // is added here.
    if (const auto* box = qobject_cast<const TAsNumberEdit*>(control))
        boxes << box;
    for (const TAsNumberEdit* box : control->findChildren<TAsNumberEdit*>())
        boxes << box;
    return boxes;
}

QString NumberRefusal(const TAsInputParam& param, const QWidget* control) {
    for (const TAsNumberEdit* box : NumberBoxes(control)) {
        if (box->text().trimmed().isEmpty()) {
            if (param.Validate)
                return RequiredText();
            // An optional empty box passes, but the next field of a panel must still be checked.
            continue;
        }
        if (box->IsRefused(param.Validate))
            return InputAllowedText(param);
    }
    return {};
}

} // namespace

bool InputIsChecked(const TAsInputParam& param) {
    return param.Validate || InputKind(param.ParamType).Numbers;
}

QString InputAllowedText(const TAsInputParam& param) {
    // A bound at its default counts as not set: Min 1 alone gives "Allowed: 1 or more".
    const bool low = param.Min != kInputNoMinimum;
    const bool high = param.Max != kInputNoMaximum;
    // The number boxes take the bounds in either order.
    const qint32 min = low && high ? std::min(param.Min, param.Max) : param.Min;
    const qint32 max = low && high ? std::max(param.Min, param.Max) : param.Max;
    if (low && high) {
        // A hyphen beside a minus sign would read as a range of its own.
        const QString between = min < 0 || max < 0 ? QStringLiteral(" to ") : QStringLiteral("-");
        // Min 10 and Max 5 give "Allowed: 5-10"; Min -5 and Max 5 give "Allowed: -5 to 5".
        return QStringLiteral("Allowed: ") + QString::number(min) + between + QString::number(max);
    }
    if (low)
        return QStringLiteral("Allowed: %1 or more").arg(min);
    if (high)
        return QStringLiteral("Allowed: up to %1").arg(max);
    return QStringLiteral("Allowed: a number");
}

QString InputRefusal(const TAsInputParam& param, QWidget* control) {
    if (!control)
        return {};
    const TAsInputKind& kind = InputKind(param.ParamType);
    if (kind.Numbers)
        return NumberRefusal(param, control);
    if (param.Validate && kind.IsMissing && kind.IsMissing(control))
        return QString::fromLatin1(kind.MissingText);
    return {};
}
