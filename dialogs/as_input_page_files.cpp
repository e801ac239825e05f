#include "dialogs/as_input_page.h"

#include "dialogs/as_dialog.h"
#include "dialogs/as_dialog_form.h"
#include "dialogs/as_rectangle.h"
#include "dialogs/controls/as_button.h"

#include <QFileInfo>
#include <QPointer>

// The file button of an input form. Only the box makes way for the file browser: the
// form stays shown behind it with its dimming taken away, and gets both back whatever
// the browser reports. The chosen path stays on the button until the form reads the
// file's bytes as it is accepted.
void TAsInputPage::OnSelectFileButtonClick(TAsButton* button) {
    QPointer<TAsInputPage> self(this);
    QPointer<TAsButton> target(button);
    const qreal opacity = FHost.rectBackground->FillOpacity();
    FHost.rectMessageBox->hide();
    FHost.rectBackground->SetFillOpacity(0);
    TAsDialog::ShowFileBrowser(
        QStringLiteral("Select file"),
        [self, target, opacity](bool accepted, const QString& path) {
            if (accepted && target && !path.isEmpty() && QFileInfo(path).isFile()) {
                target->setProperty("tagString", path);
                target->SetText(QFileInfo(path).fileName());
            }
            if (self) {
                self->FHost.rectMessageBox->show();
                self->FHost.rectBackground->SetFillOpacity(opacity);
            }
        },
        QString(), QString(), QStringLiteral("OK"), QStringLiteral("Cancel"));
}
