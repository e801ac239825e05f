#pragma once

// The labels of the templates shipped in Stikora.db, filled with a real item and drawn
// as they are printed (barcode pictures made on this device). Shared by the tests and the
// printing bench.

#include "base/exception.h"
#include "data/data_set_json.h"
#include "data/mem_data_set.h"
#include "printing/barcode_images.h"
#include "printing/label_renderer.h"
#include "templates/database_module.h"

#include <QEventLoop>
#include <QImage>
#include <QList>
#include <QTimer>

// An item as the back-office answers it.
inline QByteArray ShippedLabelItem() {
    return R"([{"No":"100001","Description":"Rose red, single stem","Price":"1.80",)"
           R"("Unit":"stem","Barcode":"8712345000017"}])";
}

// Each shipped template (IDs 1, 2, 3) filled with `itemJson` and drawn; throws TException
// when the store or a barcode picture fails.
inline QList<QImage> ShippedLabels(const QString& storePath,
                                   const QByteArray& itemJson = ShippedLabelItem()) {
    TMemDataSet items;
    LoadDataSetFromJson(items, itemJson);
    TDatabaseModule store(storePath, [](const QString&) {});
    QList<QImage> pictures;
    for (qint64 id = 1; id <= 3; ++id) {
        const std::unique_ptr<TPrintLabels> labels = store.GetTemplateAsPrintLabels(id, items, 1);
        if (!labels)
            throw TException(QStringLiteral("No template with ID %1").arg(id));
        if (labels->HasBarcode()) {
            QEventLoop loop;
            QString failure;
            TBarcodeImagesOptions options;
            options.Context = &loop;
            options.OnFailure = [&](int, const QString& message) {
                failure = message;
                loop.quit();
            };
            GetBarcodesOnline(*labels, options, [&loop] { loop.quit(); });
            if (labels->BarcodesOutstanding()) {
                QTimer::singleShot(30000, &loop, &QEventLoop::quit);
                loop.exec();
            }
            if (!failure.isEmpty() || labels->BarcodesOutstanding())
                throw TException(QStringLiteral("Barcode of template %1: %2").arg(id).arg(failure));
        }
        pictures << PrintLabelsToBitmap(*labels);
    }
    return pictures;
}
