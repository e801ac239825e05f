// Template exchange with the back-office and the application package download.
#include "main_form.h"

#include "background/visual_process_helper.h"
#include "base/exception.h"
#include "data/mem_data_set.h"
#include "dialogs/as_dialog.h"
#include "dialogs/as_input_params.h"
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

std::shared_ptr<void> TMainForm::BeginTransfer(TTransfer kind) {
    if (FTransfers.count(kind) > 0)
        return {};
    FTransfers.insert(kind);
    // The mark itself holds nothing: it is there to be shared and to end.
    return std::shared_ptr<void>(new char, [self = QPointer<TMainForm>(this), kind](void* mark) {
        delete static_cast<char*>(mark);
        if (self)
            self->FTransfers.erase(kind);
    });
}

void TMainForm::GetTemplates() {
    std::shared_ptr<void> transfer = BeginTransfer(TTransfer::trGetTemplates);
    if (!transfer)
        return;
    // Copied on the worker within the client's turn: its answer set is its own.
    auto answer = std::make_shared<std::unique_ptr<TMemDataSet>>();
    QPointer<TRestModule> service = FRestModule;
    QPointer<TMainForm> self(this);
    TVisualProcessHelper::Run(
        [service, answer] {
            Client(service).InTurn([&](TRestModule& client) {
                *answer = TMemDataSet::CopyOf(client.GetOnlineTemplates());
            });
        },
        QStringLiteral("Getting online templates..."),
        [self, answer, transfer] {
            if (self && *answer)
                self->ReplaceTemplates(std::shared_ptr<TMemDataSet>(std::move(*answer)));
        },
        [transfer](const TException& error) { ShowTransferError(error); });
}

void TMainForm::ReplaceTemplates(const std::shared_ptr<TMemDataSet>& incoming) {
    const QStringList missing = FStore->TemplatesMissingFrom(*incoming);
    if (missing.isEmpty()) {
        // Rolled back whole when an insert fails: the local templates stay as they were.
        FStore->ClearAndInsertData(*incoming);
        LoadTemplates();
        return;
    }
    // Templates made or changed here and never published would be gone for good: the
    // operator decides, and may publish them first.
    auto* params = new TAsInputParams;
    params->AutoDispose = true;
    params->Add(QStringLiteral("Only on this device"), TAsInputParamType::ipLabel,
                missing.join(QLatin1Char('\n')));
    auto publishFirst = std::make_shared<bool>(false);
    TAsInputParam& publish = params->Add(QStringLiteral("Keep them"), TAsInputParamType::ipButton,
                                         QStringLiteral("Publish first"));
    publish.OnClickWithSender = [params, publishFirst](QWidget*) {
        *publishFirst = true;
        params->AcceptAndClose();
    };
    QPointer<TMainForm> self(this);
    TAsDialog::InputQuery(
        QStringLiteral("Replace the templates on this device?"), params,
        [self, incoming, publishFirst](bool accepted) {
            if (!accepted || !self)
                return;
            CallShowingErrors([&] {
                if (*publishFirst) {
                    self->PutTemplates([self] {
                        if (self)
                            self->GetTemplates();
                    });
                    return;
                }
                self->FStore->ClearAndInsertData(*incoming);
                self->LoadTemplates();
            });
        },
        QStringLiteral("Replace"), QStringLiteral("Cancel"), 0);
}

void TMainForm::PutTemplates(const std::function<void()>& afterwards) {
    std::shared_ptr<void> transfer = BeginTransfer(TTransfer::trPutTemplates);
    if (!transfer)
        return;
    QPointer<TRestModule> service = FRestModule;
    QPointer<TMainForm> self(this);
    // The table is walked on the worker; the progress window keeps it out of the user's
    // hands until the work is over.
    TSqlTableDataSet* table = &FStore->TemplatesTable();
    TVisualProcessHelper::Run([service, table] { Client(service).PutOnlineTemplates(*table); },
                              QStringLiteral("Putting templates on server..."),
                              [self, transfer, afterwards] {
                                  if (!self)
                                      return;
                                  self->LoadTemplates();
                                  if (afterwards)
                                      afterwards();
                              },
                              [transfer](const TException& error) { ShowTransferError(error); });
}

void TMainForm::DownloadVersion() {
    CloseDrawer();
    // The service's own address rule: "http://" before a bare host, an https address as given.
    TDeviceUtils::DownloadVersion(TRestModule::BaseAddress(AppSettings().URL()) +
                                      QStringLiteral("/Stikora.apk"),
                                  QStringLiteral("Download version"));
}
