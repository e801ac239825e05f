// Template exchange with the back-office and the application package download.
#include "main_form.h"

#include "background/visual_process_helper.h"
#include "base/exception.h"
#include "dialogs/as_dialog.h"
#include "service/rest_module.h"
#include "settings/app_settings.h"
#include "settings/device_utils.h"
#include "templates/database_module.h"

#include <QPointer>

namespace {
void ShowTransferError(const TException& error) {
    TAsDialog::ShowError(&error, QString(), QStringLiteral("OK"));
}

TRestModule& Client(const QPointer<TRestModule>& service) {
    if (!service)
        throw TException(QStringLiteral("The back-office client is gone"));
    return *service;
}
} // namespace

void TMainForm::GetTemplates() {
    // The answer is read on this thread after the work; the client keeps it until its next
    // request, and the progress window keeps the user from starting one meanwhile.
    auto answer = std::make_shared<TMemDataSet*>(nullptr);
    QPointer<TRestModule> service = FRestModule;
    QPointer<TMainForm> self(this);
    TVisualProcessHelper::Run(
        [service, answer] { *answer = &Client(service).GetOnlineTemplates(); },
        QStringLiteral("Getting online templates..."),
        [self, answer] {
            if (!self || !*answer)
                return;
            // Rolled back whole when an insert fails: the local templates stay as they were.
            self->FStore->ClearAndInsertData(**answer);
            self->LoadTemplates();
        },
        ShowTransferError);
}

void TMainForm::PutTemplates() {
    QPointer<TRestModule> service = FRestModule;
    QPointer<TMainForm> self(this);
    // The table is walked on the worker; the progress window keeps it out of the user's
    // hands until the work is over.
    TSqlTableDataSet* table = &FStore->TemplatesTable();
    TVisualProcessHelper::Run([service, table] { Client(service).PutOnlineTemplates(*table); },
                              QStringLiteral("Putting templates on server..."),
                              [self] {
                                  if (self)
                                      self->LoadTemplates();
                              },
                              ShowTransferError);
}

void TMainForm::DownloadVersion() {
    CloseDrawer();
    // The service's own address rule: "http://" before a bare host, an https address as given.
    TDeviceUtils::DownloadVersion(TRestModule::BaseAddress(AppSettings().URL()) +
                                      QStringLiteral("/Stikora.apk"),
                                  QStringLiteral("Download version"));
}
