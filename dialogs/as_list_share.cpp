#include "dialogs/as_list_share.h"

#include "base/exception.h"
#include "data/data_set.h"
#include "dialogs/as_dialog.h"
#include "dialogs/as_downloads_folder.h"
#include "dialogs/as_list_view_html.h"

#include <QDesktopServices>
#include <QDir>
#include <QPointer>
#include <QSaveFile>
#include <QUrl>

#include <memory>

namespace {

// The fields ticked when the form opens; the rest are the user's choice.
constexpr int kPreselectedFields = 8;

TAsSharedFileOpener& ReplacedOpener() {
    static TAsSharedFileOpener opener;
    return opener;
}

void WriteUtf8(const QString& path, const QString& text) {
    const QByteArray bytes = text.toUtf8();
    // Written beside and renamed over the earlier file, which stays whole if writing fails.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw TException(QStringLiteral("Cannot save %1: %2").arg(path, file.errorString()));
}

void ExportCheckedFields(TDataSet& dataSet, const TAsInputParams& params, const QString& caption) {
    for (int i = 0; i < dataSet.FieldCount() && i < params.Count(); ++i)
        dataSet.Fields(i).SetVisible(params[i].Value.toBool());
    const QString path = QDir(AsDownloadsFolder()).filePath(QStringLiteral("tmp.html"));
    WriteUtf8(path, BuildListViewHtml(dataSet, caption));
    OpenSharedFile(path, QStringLiteral("text/html"));
}

} // namespace

void ShareListViewData(TDataSet* dataSet, const QString& caption) {
    if (!dataSet)
        return;
    auto owned = std::make_unique<TAsInputParams>();
    owned->AutoDispose = true;
    for (int i = 0; i < dataSet->FieldCount(); ++i)
        owned->Add(dataSet->Fields(i).FieldName(), TAsInputParamType::ipCheckBox,
                   i < kPreselectedFields);
    // From here the form owns the list, and frees it with itself.
    TAsInputParams* params = owned.release();
    TAsDialog::InputQuery(
        QStringLiteral("Select fields"), params,
        [watched = QPointer<TDataSet>(dataSet), params, caption](bool accepted) {
            if (!accepted || !watched || !watched->Active())
                return;
            CallShowingErrors([&] { ExportCheckedFields(*watched, *params, caption); });
        },
        QStringLiteral("OK"), QStringLiteral("Cancel"));
}

void OpenSharedFile(const QString& fileName, const QString& mimeType) {
    if (const TAsSharedFileOpener& opener = ReplacedOpener()) {
        opener(fileName, mimeType);
        return;
    }
    // The desktop picks the program by the file's own kind.
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(fileName)))
        throw TException(QStringLiteral("No program could open %1").arg(fileName));
}

void SetSharedFileOpener(TAsSharedFileOpener opener) {
    ReplacedOpener() = std::move(opener);
}
