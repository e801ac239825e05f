#pragma once

class QWidget;

// Lets the mouse wheel scroll the form a control stands in: a list or a date the pointer
// passes over on the way keeps its value, unless the user has put the cursor in it. The
// control no longer takes the focus from the wheel alone.
void KeepValueUnderPassingWheel(QWidget* control);
