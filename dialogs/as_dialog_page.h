#pragma once

#include <QObject>
#include <QWidget>

class QScrollArea;

// What one kind of dialog shows between the title bar and the button bar. The host
// places the box, shows the page and closes the dialog; the page builds its controls,
// keeps what they hold and reports the outcome. A page is a child of its host and is
// deleted by it, before the host's parts.
class TAsDialogPage : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // OK was pressed: false keeps the dialog open.
    virtual bool AcceptsOk() { return true; }
    // Enter or Delete went down on `pressedOn`, a control of the box, and was released.
    virtual void EnterReleased(QWidget* pressedOn) { Q_UNUSED(pressedOn); }
    virtual void DeleteReleased(QWidget* pressedOn) { Q_UNUSED(pressedOn); }
    // Whether a tap on the dimmed window closes the dialog as cancelled.
    virtual bool ClosesOnBackgroundTap() const { return false; }
    // The scroll area that brings the focused control into view above the virtual
    // keyboard; none when the page has nothing to type into.
    virtual QScrollArea* KeyboardPage() const { return nullptr; }
    // The window the host covers changed size.
    virtual void WindowResized() {}
    // The dialog is hidden and about to report: drop what the caller may free from now on.
    virtual void Closing() {}
    // Reports the outcome to the caller; runs after the close-dialog handler and before
    // OnFinish. What it raises goes to the host's caller once the box is back.
    virtual void Finish(bool accepted) { Q_UNUSED(accepted); }

protected:
    // Deletes what a page built on `content`, before what it refers to goes.
    static void DeleteControls(QWidget* content) {
        qDeleteAll(content->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly));
    }
};
