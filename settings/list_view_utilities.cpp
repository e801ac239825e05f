/*
 * Treats a list widget as a small table keyed by the detail role: one routine updates or appends
 * an entry, the other exports the texts. Both throw for a null list before touching it.
 */
#include "settings/list_view_utilities.h"

#include "base/exception.h"

#include <QListWidget>

namespace {
void Require(const QListWidget* list) {
    if (!list)
        throw TException(QStringLiteral("There is no list view"));
}
} // namespace

int UpdateListItem(QListWidget* list, const QString& key, const QString& text) {
    Require(list);
    int row = 0;
    while (row < list->count() && list->item(row)->data(ListItemDetailRole).toString() != key)
        ++row;
    // No row matched; the blank entry appended now has index `row`, so the code below fills new
    // and old entries alike.
    if (row == list->count())
        list->addItem(QString());
    QListWidgetItem* item = list->item(row);
    item->setText(text);
    item->setData(ListItemDetailRole, key);
    return row;
}

QString ListViewToText(const QListWidget* list) {
    Require(list);
    QString text;
    for (int row = 0; row < list->count(); ++row)
        text += list->item(row)->text() + QLatin1Char('\n');
    return text;
}
