#pragma once

#include <QByteArray>
#include <QDate>
#include <QFont>
#include <QImage>
#include <QString>
#include <QVariant>

#include "base/guarded_call.h"
#include "dialogs/as_input_params.h"

class QComboBox;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QWidget;

// Helpers of the input form's controls, shared by building, validation and write-back.

// Runs caller code reached from the event loop; what it raises is dropped.
template <typename Call> void CallGuarded(Call call) {
    CallDroppingErrors(call);
}

// Role of a list row's key (its "ID" data) and of a combo entry's key.
constexpr int kInputKeyRole = Qt::UserRole;

// A form opens with every initial text selected, so that typing replaces it; the
// selection is drawn only in the box that has the focus, or a column of highlighted
// boxes would hide which one is being typed into.
void ShowSelectionWhileFocused(QWidget* box);

// Lets the children of `container` follow its width: one that spans it from the left
// edge is stretched, one that does not start at the left edge (the buttons at a box's
// right end) is moved with the right edge.
// What the form builds is placed at one width; a resized window narrows or widens it.
void KeepChildrenRightAnchored(QWidget* container);

// A parameter's caption: a blank before every upper-case letter, all but the first
// character in lower case ("PrintCount" -> " Print count").
QString InputCaptionText(const QString& name);

// The date held by a value: a QDate, the date of a QDateTime, or ISO text. Invalid when
// the value holds none of these.
QDate InputDateValue(const QVariant& value);

// Font and, when `textColor` is not 0, the text colour of a control.
void SetInputFont(QWidget* control, const QFont& font, QRgb textColor = 0);

// Initial text of a box: empty for a null value; the caret after the last character,
// everything selected when `selectAll`.
void SetInitialText(QLineEdit* box, const QVariant& value, bool selectAll);
void SetInitialText(QPlainTextEdit* box, const QVariant& value, bool selectAll);

// Entries of a combo box from its list source or its Items lines (keyed when Tag is 1).
// A list source that cannot be read raises its error.
void FillComboEntries(QComboBox* combo, const TAsInputParam& param);
// Rows of a list from its list source or its Items lines.
void FillListRows(QListWidget* list, const TAsInputParam& param);

// JPEG bytes of a picture, encoded through a temporary ".jpg" file that is removed
// afterwards; empty for an empty picture.
QByteArray JpegBytes(const QImage& picture);
