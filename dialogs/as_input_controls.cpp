/*
 * Helpers that prepare the controls of an input dialog: captions, fonts, first values, list
 * entries, and picture bytes. The list fillers share one path: a data source, when the parameter
 * has one, is reopened and walked record by record, and the parameter's own lines are used only
 * without it. Two small event filters, owned by the widget they watch, keep adjusting it for as
 * long as it lives.
 */
#include "dialogs/as_input_controls.h"

#include "data/data_set.h"
#include "data/field_value.h"
#include "dialogs/as_input_params.h"

#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPalette>
#include <QPlainTextEdit>
#include <QTemporaryFile>

// A capital letter starts a new word in lower case: "orderDate" becomes "order date". The first
// character keeps its case.
QString InputCaptionText(const QString& name) {
    QString caption;
    for (qsizetype i = 0; i < name.size(); ++i) {
        const QChar c = name.at(i);
        if (c.toLower() != c)
            caption += QLatin1Char(' ');
        caption += i == 0 ? c : c.toLower();
    }
    return caption;
}

QDate InputDateValue(const QVariant& value) {
    switch (value.typeId()) {
    case QMetaType::QDate:
        return value.toDate();
    case QMetaType::QDateTime:
        return value.toDateTime().date();
    case QMetaType::QString: {
        const QString text = value.toString().trimmed();
        // Only the first ten characters count, the length of an ISO date, so a time after it is
        // ignored. Text in another form gives an invalid date.
        QDate date = QDate::fromString(text.left(10), Qt::ISODate);
        return date;
    }
    default:
        return {};
    }
}

void SetInputFont(QWidget* control, const QFont& font, QRgb textColor) {
    control->setFont(font);
    // Colour 0 means none was chosen: the control keeps its palette.
    if (textColor == 0)
        return;
    QPalette palette = control->palette();
    palette.setColor(QPalette::WindowText, QColor::fromRgba(textColor));
    palette.setColor(QPalette::Text, QColor::fromRgba(textColor));
    palette.setColor(QPalette::ButtonText, QColor::fromRgba(textColor));
    control->setPalette(palette);
}

namespace {
// Hides a box's selection while it lacks the focus and shows it again on return. The selection
// itself is untouched; only the palette changes.
class TFocusedSelection : public QObject {
public:
    explicit TFocusedSelection(QWidget* box) : QObject(box) {
        box->installEventFilter(this);
        Apply(box, box->hasFocus());
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)
            Apply(static_cast<QWidget*>(watched), event->type() == QEvent::FocusIn);
        return false;
    }

private:
    static void Apply(QWidget* box, bool focused) {
        QPalette palette = box->palette();
        const QPalette standard = QApplication::palette(box);
        for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
            // Without the focus the highlight is transparent, so selected text takes the box's
            // normal text colour to stay readable on it.
            palette.setBrush(group, QPalette::Highlight,
                             focused ? standard.brush(group, QPalette::Highlight)
                                     : QBrush(Qt::transparent));
            palette.setBrush(group, QPalette::HighlightedText,
                             focused ? standard.brush(group, QPalette::HighlightedText)
                                     : palette.brush(group, QPalette::Text));
        }
        box->setPalette(palette);
    }
};
} // namespace

namespace {
// Makes direct children follow the container's right edge. With the width going from 200 to 260, a
// child at x 150 moves to 210, and one at x 0 that is 198 wide grows to 258. A narrow child at the
// left edge stays as it is. The width at construction is the starting point, so the children must
// be laid out for it by then.
class TRightAnchors : public QObject {
public:
    explicit TRightAnchors(QWidget* container) : QObject(container), FWidth(container->width()) {
        container->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Resize)
            Follow(static_cast<QWidget*>(watched));
        return false;
    }

private:
    static constexpr int kReach = 6;

    void Follow(QWidget* container) {
        const int delta = container->width() - FWidth;
        if (delta == 0)
            return;
        for (QWidget* child :
             container->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
            // A control's pop-up (a combo box's list) is a window of its own.
            if (child->isWindow())
                continue;
            if (child->x() > kReach)
                child->move(child->x() + delta, child->y());
            else if (FWidth - (child->x() + child->width()) <= kReach)
                child->resize(std::max(1, child->width() + delta), child->height());
        }
        // The next resize is measured from here; keeping the old width would apply this change
        // twice.
        FWidth = container->width();
    }

    int FWidth;
};
} // namespace

void KeepChildrenRightAnchored(QWidget* container) {
    // Once per container (a marker: the helper has no meta-object of its own).
    if (container->property("rightAnchored").toBool())
        return;
    container->setProperty("rightAnchored", true);
    new TRightAnchors(container);
}

void ShowSelectionWhileFocused(QWidget* box) {
    new TFocusedSelection(box);
}

void SetInitialText(QLineEdit* box, const QVariant& value, bool selectAll) {
    if (value.isNull())
        return;
    box->setText(FieldValue::ToText(value));
    // Puts the caret behind the text with nothing selected.
    box->end(false);
    if (selectAll)
        box->selectAll();
}

void SetInitialText(QPlainTextEdit* box, const QVariant& value, bool selectAll) {
    if (value.isNull())
        return;
    box->setPlainText(FieldValue::ToText(value));
    if (box->blockCount() == 1) {
        box->moveCursor(QTextCursor::End);
        if (selectAll)
            box->selectAll();
        return;
    }
    // Several lines open at the first: a caret at the end would show the last line, often
    // the empty one after a closing line break, and the box would look empty.
    QTextCursor caret(box->document());
    if (selectAll) {
        // Selects backwards, from the end to the start, so that the caret itself rests on the
        // first line.
        caret.movePosition(QTextCursor::End);
        caret.movePosition(QTextCursor::Start, QTextCursor::KeepAnchor);
    }
    box->setTextCursor(caret);
}

namespace {

// Visits every record of a list source: reopened, so that it shows current data.
template <typename Visit> void ForEachSourceRecord(TDataSet& source, Visit visit) {
    source.Close();
    source.Open();
    source.Last();
    source.First();
    // The count is taken once, before the first visit, and record numbers start at 1. Afterwards
    // the source stays open, and the position it had before is lost.
    const int count = source.RecordCount();
    for (int recNo = 1; recNo <= count; ++recNo) {
        source.SetRecNo(recNo);
        visit();
    }
}

} // namespace

namespace {

// Visits every entry of the parameter's list source as its display text and key; false
// when the parameter has no list source.
template <typename Visit> bool ForEachSourceEntry(const TAsInputParam& param, Visit visit) {
    // ListSource itself has to be set; only the Source inside it may be null.
    const TAsInputListSource& listSource = *param.ListSource;
    if (!listSource.Source)
        return false;
    TDataSet& source = *listSource.Source;
    const QString displayField = listSource.DisplayField.toString();
    const QString keyField = listSource.KeyField.toString();
    ForEachSourceRecord(source, [&] {
        visit(source.FieldByName(displayField).AsString(), source.FieldByName(keyField).AsString());
    });
    return true;
}

} // namespace

// With TagOn, a line holds a key and a text: "1|Open" shows "Open" under the key "1". A line
// without a bar serves as both, and parts after the second are dropped. Without TagOn the whole
// line is both, bars included.
void FillComboEntries(QComboBox* combo, const TAsInputParam& param) {
    if (ForEachSourceEntry(
            param, [combo](const QString& text, const QString& key) { combo->addItem(text, key); }))
        return;
    const bool keyed = param.TagOn();
    for (const QString& line : param.Items) {
        if (!keyed) {
            combo->addItem(line, line);
            continue;
        }
        const QStringList parts = line.split(QLatin1Char('|'));
        if (line.isEmpty())
            combo->addItem(line, line);
        else
            combo->addItem(parts.size() > 1 ? parts.at(1) : parts.at(0), parts.at(0));
    }
}

void FillListRows(QListWidget* list, const TAsInputParam& param) {
    auto addRow = [list](const QString& text, const QVariant& key) {
        // The list given to the constructor adds the row and owns it.
        auto* row = new QListWidgetItem(text, list);
        row->setData(kInputKeyRole, key);
        row->setSizeHint(QSize(0, kInputListRowHeight));
    };
    if (ForEachSourceEntry(param, addRow))
        return;
    // Rows from plain lines carry no key, unlike those from a source.
    for (const QString& line : param.Items)
        addRow(line, QVariant());
}

// Encodes by way of a temporary file. A null picture, or a failure to create, write or reopen the
// file, gives an empty array.
QByteArray JpegBytes(const QImage& picture) {
    if (picture.isNull() || picture.width() == 0)
        return {};
    QTemporaryFile file(QDir::tempPath() + QStringLiteral("/stikora-picture-XXXXXX.jpg"));
    if (!file.open())
        return {};
    const QString path = file.fileName();
    // Closing keeps the file and its name, so it can be written and read by path; it is deleted
    // when `file` goes out of scope.
    file.close();
    // The name's ending selects the JPEG writer.
    if (!picture.save(path))
        return {};
    QFile written(path);
    if (!written.open(QIODevice::ReadOnly))
        return {};
    return written.readAll();
}
