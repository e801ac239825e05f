#pragma once

#include <QFont>
#include <QImage>
#include <QPointer>
#include <QRgb>
#include <QStyledItemDelegate>

class QListWidgetItem;

// What a row of the list page holds besides its main line (Qt::DisplayRole) and its
// picture (Qt::DecorationRole, a QImage or a QPixmap).
namespace AsListRole {
// The integer the dialog reports for the row.
constexpr int Tag = Qt::UserRole;
// The second line.
constexpr int Detail = Qt::UserRole + 1;
// Row data "aObject": the object a class-typed property holds (QPointer<QObject>).
constexpr int Object = Qt::UserRole + 2;
// Row data "FieldName": the field a row of a record's details shows.
constexpr int FieldName = Qt::UserRole + 3;
// Index of the row's icon in the host's DetailImages; none when not set.
constexpr int IconIndex = Qt::UserRole + 4;
} // namespace AsListRole

// How every row of one list looks.
struct TAsListRowLook {
    QFont Font;
    QRgb TextColor = 0xFF000000;
    QRgb DetailColor = 0xFF808080;
    // Points the second line is smaller than Font.
    int DetailShrink = 0;
    int ItemHeight = 48;
    bool ShowImage = false;
    // Side of the square the picture is shown in.
    int PictureSize = 36;
    // The "more" mark at the right end: the row opens something.
    bool MoreMark = false;
    bool AlternateRows = false;
    bool ShowSelection = true;
    // Caption of the row's text button; empty: no button.
    QString ButtonText;
    QRgb ThemeColor = 0xFFFFFFFF;
    bool DarkTheme = false;
};

// Paints the rows of the list page, two lines and a picture each, with the button and
// the mark as pictures of their own: a list of thousands of records builds no widget per
// row, and only the rows in view are painted.
class TAsListRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit TAsListRowDelegate(QObject* parent);

    const TAsListRowLook& Look() const { return FLook; }
    void SetLook(const TAsListRowLook& look) { FLook = look; }

    // Where a row drawn in `row` shows its text button (empty without one) and its picture.
    QRect ButtonRect(const QRect& row) const;
    QRect PictureRect(const QRect& row) const;
    // Left edge of the two lines.
    int TextLeft(const QRect& row) const;
    // What the second line is written in.
    QFont DetailFont() const;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

Q_SIGNALS:
    // The text button of the row at `index` was clicked.
    void ButtonClicked(const QModelIndex& index);

protected:
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

private:
    void PaintButton(QPainter* painter, const QRect& area) const;

    TAsListRowLook FLook;
};

// The picture a row shows when it should have one and has none (36 x 36).
const QImage& AsDefaultRowImage();
