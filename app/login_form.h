#pragma once

#include <QPointer>
#include <QRgb>
#include <QWidget>
#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;
class TAsPermissionManager;
class TAsRectangle;

// The dark look's style sheet, which the login window hands to every window and dialog,
// for the theme colour `themeColor` (the dialogs' titles on it take black or white).
QString DarkStyleBook(QRgb themeColor);

// The login window: the first window of the program and its principal one. It asks for
// a user name and password, stores them as typed and hands over to the main window; it
// confirms itself as soon as it is activated. When no service address is configured it
// opens the settings shortly after it was shown.
class TLoginForm : public QWidget {
    Q_OBJECT
public:
    explicit TLoginForm(QWidget* parent = nullptr);
    ~TLoginForm() override;

    // The window shown once the login is confirmed.
    void SetMainForm(QWidget* mainForm) { FMainForm = mainForm; }

    // Stores the user name and password as typed, saves the settings (a failure to save
    // reaches the caller), hides this window and shows the main window.
    void ConfirmLogin();
    // Opens the settings dialog; on acceptance the new colour and font size re-theme this
    // window only.
    void ShowConfig();
    // Pushes the look from the settings into the dialog toolkit and the progress windows
    // and themes this window.
    void ApplyAppearance();

    // The dark look's style sheet for the theme colour last applied.
    const QString& StyleBook() const { return FStyleBook; }

    // Parts, named as designed (objectName is the same).
    // The parts are the form's controls, owned by it as their Qt parent; its owner and the
    // tests reach them by these names. NOLINTBEGIN(misc-non-private-member-variables-in-classes)
    TAsRectangle* rectTop = nullptr;
    TAsRectangle* rectTitleBar = nullptr;
    QLabel* imgSettings = nullptr;
    QLabel* imgClose = nullptr;
    QLabel* imgSync = nullptr;
    QLabel* lblUsername = nullptr;
    QLineEdit* txtUsername = nullptr;
    QLabel* lblPassword = nullptr;
    QLineEdit* txtPassword = nullptr;
    QWidget* pnlBottom = nullptr;
    QPushButton* btnCancel = nullptr;
    QPushButton* btnSave = nullptr;
    TAsRectangle* rectBottom = nullptr;
    QTimer* tmrCheckConfig = nullptr;
    // NOLINTEND(misc-non-private-member-variables-in-classes)

protected:
    void showEvent(QShowEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CreateParts();
    void Activated();
    void CheckConfig();

    std::unique_ptr<TAsPermissionManager> FPermissionMgr;
    QPointer<QWidget> FMainForm;
    QString FStyleBook;
};
