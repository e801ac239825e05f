#pragma once

#include <QWidget>

// The window the operator works in after start-up: the printer choice, the template
// list and the dialogs that create, edit, delete and print templates.
class TMainForm : public QWidget {
    Q_OBJECT
public:
    explicit TMainForm(QWidget* parent = nullptr);
};
