/*
 * Builds an HTML page as a list of lines that are joined only at the end. BuildListViewHtml adds
 * the fixed head and the caption, then walks the fields once for the header cells and once per
 * record for the data cells, leaving the form of a cell to CellLine. Cells read the current
 * record, so the record set has to be moved before a row's cells are made.
 */
#include "dialogs/as_list_view_html.h"

#include "data/data_set.h"

#include <QStringList>

namespace {

#ifdef Q_OS_WIN
const QString kLineBreak = QStringLiteral("\r\n");
#else
const QString kLineBreak = QStringLiteral("\n");
#endif

// The page declares its encoding: the file is written as UTF-8 whatever the platform's
// default encoding is.
const QString kHead = QStringLiteral(
    "<head><meta charset=\"utf-8\"><style>table, th, td { border: 1px solid gray; "
    "border-collapse: collapse; font-family: tahoma;}th, td { padding: 3px;}caption { "
    "font-size: 110%; font-family: tahoma; font-weight: bold; }img {border-radius: 10px; "
    "width: 96px; height: 96px; display: inline-block; vertical-align: middle\t\t}</style>"
    "</head>");

// The order of the tests matters: a null field of whatever type ends as an empty cell, and a
// lookup field shows its text before its own type or stored value is looked at.
QString CellLine(const TField& field) {
    if (field.IsNull())
        return QStringLiteral("     <td></td>");
    if (field.HasLookup())
        return QStringLiteral("     <td>") + field.GetLookupText().toHtmlEscaped() +
               QStringLiteral("</td>");
    // Pictures and files go in as data addresses; a memo is text and shows as text.
    if (IsByteBlobFieldType(field.DataType()))
        return QStringLiteral("     <td> <img src=\"data:image/png;base64,") +
               QString::fromLatin1(field.AsBytes().toBase64()) + QStringLiteral("\"></td>");
    return QStringLiteral("     <td>") + field.AsString().toHtmlEscaped() + QStringLiteral("</td>");
}

} // namespace

QString BuildListViewHtml(TDataSet& dataSet, const QString& caption) {
    QStringList lines{QStringLiteral("<html>"),
                      kHead,
                      QStringLiteral(" <body>"),
                      QStringLiteral("<hr/>"),
                      QStringLiteral("   <table style=\"width:100%\"> "),
                      QStringLiteral("     <caption>") + caption.toHtmlEscaped() +
                          QStringLiteral("</caption>")};
    for (int i = 0; i < dataSet.FieldCount(); ++i) {
        const TField& field = dataSet.Fields(i);
        if (field.Visible() && field.Tag() != kFieldTagNoListHtmlHeader)
            lines << QStringLiteral("   <th bgcolor=\"#DDDDDD\">") +
                         field.DisplayLabel().toHtmlEscaped() + QStringLiteral("</th>");
    }
    const int count = dataSet.RecordCount();
    // Record numbers start at 1, so three records are visited as 1, 2, 3, and the set is left on
    // the last one. A count of 0 skips the loop and leaves just the header cells.
    for (int recNo = 1; recNo <= count; ++recNo) {
        dataSet.SetRecNo(recNo);
        lines << QStringLiteral("   <tr>");
        for (int i = 0; i < dataSet.FieldCount(); ++i) {
            const TField& field = dataSet.Fields(i);
            if (field.Visible())
                lines << CellLine(field);
        }
        lines << QStringLiteral("   </tr>");
    }
    lines << QStringLiteral("   </table>") << QStringLiteral(" </body>")
          << QStringLiteral("</html>");
    // The break goes between lines, so none follows the closing tag.
    return lines.join(kLineBreak);
}
