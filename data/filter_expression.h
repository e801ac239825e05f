#pragma once

#include "data_set.h"
#include "filter_parser.h"

#include <memory>

class TFilterEvalNode;

// A parsed filter bound to the fields of one record set, ready to test records.
// Comparisons with a null value are unknown, and a record passes only when the whole
// expression is true (NOT of unknown stays unknown).
class TFilterExpression {
public:
    // Throws TFilterException for a field the set does not have, a literal that does not
    // fit its field, or a bare operand that is not Boolean.
    TFilterExpression(const QString& text, const TFilterNode& tree, const TDataSet& fields,
                      Qt::CaseSensitivity cs);
    ~TFilterExpression();

    bool Matches(const TRecord& record) const;

private:
    std::unique_ptr<TFilterEvalNode> FRoot;
};
