/*
 * Builds the search condition for a fill control, copies the matching records into a combo box and
 * picks an entry by its key. None of the functions keeps state: the caller applies the filter to
 * the source and positions it before AddFillEntries reads on from there.
 */
#include "dialogs/as_fill_control.h"

#include "data/data_set.h"
#include "data/filter_parser.h"
#include "dialogs/as_input_controls.h"
#include "dialogs/as_input_params.h"

#include <QComboBox>
#include <QSignalBlocker>

QString FillSearchFilter(const TAsControlFillParam& fill, const QString& text) {
    if (fill.FilterField.isEmpty())
        return {};
    const QString pattern = FilterTextLiteral(QLatin1Char('%') + text + QLatin1Char('%'));
    QStringList terms;
    for (const QString& field : fill.FilterField)
        terms << FilterFieldName(field) + QStringLiteral(" LIKE ") + pattern;
    // The parentheses keep the OR terms together when an AND follows.
    QString filter = QLatin1Char('(') + terms.join(QStringLiteral(" OR ")) + QLatin1Char(')');
    if (!fill.AdditionalFilterExpression.trimmed().isEmpty())
        filter += QStringLiteral(" AND ") + fill.AdditionalFilterExpression;
    return filter;
}

void AddFillEntries(QComboBox* target, TDataSet& source, const TAsControlFillParam& fill,
                    int limit) {
    const TField& display = source.FieldByName(fill.DisplayField.toString());
    const TField& key = source.FieldByName(fill.KeyField.toString());
    // A list that chose nothing still chooses nothing: adding to an empty list would
    // choose its first entry, and tell whoever listens.
    const QSignalBlocker quiet(target);
    const int chosen = target->currentIndex();
    // A negative limit reads to the end. With a limit, the source stays on the first record not
    // added.
    for (int added = 0; !source.Eof() && (limit < 0 || added < limit); ++added) {
        target->addItem(display.AsString(), key.AsString());
        source.Next();
    }
    target->setCurrentIndex(chosen);
}

bool SelectEntryByKey(QComboBox* list, const QString& key) {
    // When several entries share the key, the first one is selected.
    const int index = list->findData(key, kInputKeyRole, Qt::MatchExactly);
    if (index < 0)
        return false;
    list->setCurrentIndex(index);
    return true;
}
