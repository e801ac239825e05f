#pragma once

#include <QString>

class QWidget;
class TAsInputParam;

// The input form's one rule for refusing a value on OK, shared by every form: what each
// kind refuses, and the words shown beside a refused input.

// Whether the form checks the parameter on OK: a required input, or a number box (its
// range holds whether required or not).
bool InputIsChecked(const TAsInputParam& param);

// What the parameter's range allows, in words: "Allowed: 6-100", "Allowed: 1 or more",
// "Allowed: up to 100"; a range no caller narrowed allows "a number".
QString InputAllowedText(const TAsInputParam& param);

// Why the value in `control` (the parameter's control) is refused, in the words shown
// beside it; empty when it is allowed.
QString InputRefusal(const TAsInputParam& param, QWidget* control);
