#pragma once

#include <QString>

class QComboBox;
class TAsControlFillParam;
class TDataSet;

// How a fill control searches its source and fills the list it refills.

// Typing fills the target list with at most this many entries.
constexpr int kFillTextEntryLimit = 51;

// "(f LIKE '%text%' OR g LIKE '%text%')", then " AND " and the additional expression
// when there is one. Empty when the fill control searches no fields.
QString FillSearchFilter(const TAsControlFillParam& fill, const QString& text);

// Adds one entry per record of `source` from its current one on: the DisplayField value
// as text, the KeyField value as key; at most `limit` entries, none: every record. The
// choice stays as it was.
void AddFillEntries(QComboBox* target, TDataSet& source, const TAsControlFillParam& fill,
                    int limit = -1);

// Selects the entry whose key is `key`; false, and the selection left alone, when none is.
bool SelectEntryByKey(QComboBox* list, const QString& key);
