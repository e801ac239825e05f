#pragma once

// What the input-form tests share: an application window the forms cover, the newest
// host over it, its controls by name, and the OK button pressed as a person would.

#include "dialogs/as_dialog.h"
#include "dialogs/as_dialog_form.h"
#include "dialogs/as_rectangle.h"

#include <QApplication>
#include <QTest>

#include <memory>

class TInputFormFixture {
public:
    void SetUp() {
        TAsDialog::Color = 0xFF4682B4;
        TAsDialog::DarkTheme = false;
        TAsDialog::FullScreen = false;
        TAsDialog::FontSize = 11;
        FWindow = std::make_unique<QWidget>();
        FWindow->resize(400, 800);
        FWindow->show();
        FWindow->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(FWindow.get()));
        TAsDialog::ApplicationWindow = FWindow.get();
        FParams = std::make_unique<TAsInputParams>();
    }

    // The window goes first: its hosts may still refer to the parameters.
    void TearDown() {
        FWindow.reset();
        FParams.reset();
    }

    TAsInputParams& Params() { return *FParams; }
    QWidget* Window() const { return FWindow.get(); }

    // The newest host over the window.
    TInternalAsDialogForm* Host() const {
        const auto hosts = FWindow->findChildren<TInternalAsDialogForm*>();
        return hosts.isEmpty() ? nullptr : hosts.last();
    }

    template <typename T = QWidget> T* Control(const QString& name) const {
        TInternalAsDialogForm* host = Host();
        return host ? host->findChild<T*>(name) : nullptr;
    }

    // Opens the fixture's list; the outcome lands in Accepted (-1 while open).
    void Open(const QString& title = QStringLiteral("Form")) {
        Accepted = -1;
        AcceptCalls = 0;
        TAsDialog::InputQuery(title, FParams.get(), [this](bool accepted) {
            Accepted = accepted ? 1 : 0;
            ++AcceptCalls;
        });
        QVERIFY(Host());
        QTRY_VERIFY(Host()->isVisible());
    }

    void PressOk() const {
        auto* ok = Control<TAsButton>(QStringLiteral("btnOK"));
        QVERIFY(ok);
        QTest::mouseClick(ok, Qt::LeftButton, {}, ok->rect().center());
    }

    // What the form reported, for the tests to read: -1 nothing yet, else 1 accepted, 0 not.
    // NOLINTBEGIN(misc-non-private-member-variables-in-classes)
    int Accepted = -1;
    int AcceptCalls = 0;
    // NOLINTEND(misc-non-private-member-variables-in-classes)

private:
    std::unique_ptr<QWidget> FWindow;
    std::unique_ptr<TAsInputParams> FParams;
};
