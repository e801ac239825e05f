#pragma once

#include "dialogs/as_dialog.h"
#include "dialogs/as_dialog_form.h"
#include "dialogs/as_list_page.h"

#include <QListWidget>
#include <QTest>

// The list dialogs' tests: a phone-sized window the dialogs cover, the hosts shown over
// it, and the rows of a host's list.
class TListFixture {
public:
    static constexpr QRgb kTheme = 0xFF1E88E5;
    static constexpr QRgb kDark = 0xFF202020;

    void CreateWindow() {
        FWindow = new QWidget;
        FWindow->resize(400, 800);
        FWindow->show();
        QVERIFY(QTest::qWaitForWindowActive(FWindow));
        TAsDialog::ApplicationWindow = FWindow;
    }
    void ResetLook() {
        TAsDialog::FontSize = 11;
        TAsDialog::Color = kTheme;
        TAsDialog::DarkTheme = false;
        TAsDialog::DarkThemeColor = 0x00000000;
    }
    // Every host of a test goes with it (and frees the options it disposes), the newest
    // first: a dialog opened from a list shows what the list holds.
    void DeleteHosts() {
        const QList<TInternalAsDialogForm*> hosts = FWindow->findChildren<TInternalAsDialogForm*>();
        for (auto it = hosts.crbegin(); it != hosts.crend(); ++it)
            delete *it;
    }
    void DeleteWindow() { delete FWindow; }

    QList<TInternalAsDialogForm*> Hosts(TAsDialogType kind) const {
        QList<TInternalAsDialogForm*> hosts;
        for (TInternalAsDialogForm* host : FWindow->findChildren<TInternalAsDialogForm*>())
            if (host->DialogType() == kind)
                hosts << host;
        return hosts;
    }
    TInternalAsDialogForm* LastHost(TAsDialogType kind) const {
        const QList<TInternalAsDialogForm*> hosts = Hosts(kind);
        return hosts.isEmpty() ? nullptr : hosts.last();
    }
    // A host made as the facade makes them, for the kind the facade does not open.
    TInternalAsDialogForm* NewHost() const {
        auto* host = new TInternalAsDialogForm(FWindow);
        host->SetColor(TAsDialog::Color);
        host->SetFontSize(TAsDialog::FontSize);
        host->SetDarkTheme(TAsDialog::DarkTheme);
        host->SetDarkThemeColor(TAsDialog::DarkThemeColor);
        return host;
    }
    static TAsListPage* Page(TInternalAsDialogForm* host) {
        return qobject_cast<TAsListPage*>(host->Page());
    }
    static QStringList Texts(TInternalAsDialogForm* host, int role = Qt::DisplayRole) {
        QStringList texts;
        for (int i = 0; i < host->lvData->count(); ++i)
            texts << host->lvData->item(i)->data(role).toString();
        return texts;
    }
    static QStringList ShownTexts(TInternalAsDialogForm* host) {
        QStringList texts;
        for (int i = 0; i < host->lvData->count(); ++i)
            if (!host->lvData->item(i)->isHidden())
                texts << host->lvData->item(i)->text();
        return texts;
    }

    QWidget* FWindow = nullptr;
};

// What a list's OnAccept received.
struct TAcceptRecord {
    int Calls = 0;
    bool Accepted = false;
    int Tag = -2;
    TAsAcceptIndexProc Proc() {
        return [this](bool accepted, int tag) {
            ++Calls;
            Accepted = accepted;
            Tag = tag;
        };
    }
};
