#pragma once

#include "dialogs/as_input_params.h"

#include <QFont>
#include <QList>
#include <QPixmap>

#include <utility>

class QLabel;
class QWidget;
class TAsInputPage;

// What every control of one input form is built with.
struct TAsInputBuild {
    TAsInputPage& Page;
    // The page's content: the controls' parent.
    QWidget* Parent = nullptr;
    int Width = 0;
    QFont Font;
    QFont BoldFont;
    // 0: the platform's text colour.
    QRgb TextColor = 0;
    bool DarkTheme = false;
    QRgb Color = 0;
    QRgb DarkThemeColor = 0;
    // The host's detail icons (the barcode button's picture).
    const QList<QPixmap>* Images = nullptr;
};

// How the input form handles one kind of input. One descriptor per kind; the form asks
// it instead of switching on the kind.
struct TAsInputKind {
    TAsInputParamType Type = TAsInputParamType::ipLabel;
    // Makes the control on the build's parent, with its handlers. `caption` is the
    // caption above it and `y` where the control goes; a kind that shows its own
    // caption hides that one and moves `y` up.
    QWidget* (*Create)(const TAsInputBuild& build, TAsInputParam& param, int index, QLabel* caption,
                       int& y) = nullptr;
    // Writes the entered value back into the parameter; none: the kind holds no value.
    void (*Read)(TAsInputParam& param, QWidget* control) = nullptr;
    // Whether a required input is still empty; none: the kind always holds a value.
    bool (*IsMissing)(QWidget* control) = nullptr;
    // What a refused empty input is told (as_input_refusal.h).
    const char* MissingText = "A value is required";
    // The box inside the control that takes the focus and glows when missing.
    QWidget* (*Inner)(QWidget* control) = nullptr;
    // Two fields side by side on a panel.
    bool Compound = false;
    // Number boxes, which refuse a number out of their range, required or not.
    bool Numbers = false;
    // Its boxes report the focus to the form (the entry handler).
    bool TracksFocus = false;
    // Enter moves on to it from the input before (TAsInputParams::NextFocus).
    bool EnterStop = false;
    // Single-line boxes: Enter leaves them, and the form moves on.
    bool SingleLine = false;
};

const TAsInputKind& InputKind(TAsInputParamType type);

// The control's box that takes the focus: the text box of a multi-line text, the
// first field of a compound input, else the control itself.
QWidget* InputFocusTarget(const TAsInputParam& param, QWidget* control);
// The control's box that glows while its required value is missing.
QWidget* InputGlowTarget(const TAsInputParam& param, QWidget* control);
// The first and second field of a compound input's panel; none for other controls.
std::pair<QWidget*, QWidget*> TwinFields(const QWidget* control);
