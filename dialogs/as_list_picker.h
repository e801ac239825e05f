#pragma once

#include <QString>

class QComboBox;
class TInternalAsDialogForm;

// The list picker of a drop-down list: a searchable plain list of the list's entries (its
// text, then its key and text below), titled `title`. `dialog` hides while the picker
// shows and comes back whatever the outcome; the chosen row chooses the entry at its
// position.
void OpenListPicker(TInternalAsDialogForm& dialog, QComboBox* list, const QString& title);
