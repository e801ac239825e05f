#pragma once

#include <QString>

class TDataSet;

// A visible field with this tag keeps its cells in the exported page but has no header
// cell, for a field a caller shows without a column title.
constexpr int kFieldTagNoListHtmlHeader = 4;

// The visible fields of every record of `dataSet` as one HTML page: a table titled
// `caption`, a header cell per visible field (see kFieldTagNoListHtmlHeader), then a row per
// record, the record set moved to each. Texts are HTML-escaped; a lookup field shows its
// looked-up text, a blob or graphic field its bytes as a PNG picture (a memo its text), a
// null value an empty cell. Lines are joined with the platform's line break. A closed set gives an
// empty table.
QString BuildListViewHtml(TDataSet& dataSet, const QString& caption);
