#pragma once

#include <QString>

class TDataSet;

// The record set as the JSON array the back office exchanges templates in: one object
// per record, one member per field in field order, laid out with line feeds and tabs
// exactly as the back office expects. Memo fields are one string whose lines each end
// in the escape \r; numbers use a decimal point whatever the locale; byte fields and
// nulls are null. Moves the cursor through every record. A closed or empty set gives
// "[", two line feeds and "]".
QString DataSetToJsonText(TDataSet& dataSet);
