#pragma once

#include <QString>
#include <Qt>

class QListWidget;

// The role a list entry keeps its detail in (shown by none of the list views, used as
// its key); the dialog toolkit's list rows keep theirs in the same role.
constexpr int ListItemDetailRole = Qt::UserRole + 1;

// The first entry whose detail is exactly `key`, or a new one appended, gets the text
// `text` and the detail `key`; returns its row. Throws TException without a list.
int UpdateListItem(QListWidget* list, const QString& key, const QString& text);

// Every entry's text followed by a line feed, in list order; empty for an empty list.
QString ListViewToText(const QListWidget* list);
