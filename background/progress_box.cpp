/*
 * Gives the progress windows their common look and placement, in two forms chosen by a `veiled`
 * flag. A veiled window is translucent and larger than its box, which LayOutVeilAndBox centres; an
 * opaque one is shrunk by FitWindowToBox to the box itself. Both take the box's height from its
 * layout at a given width. The functions keep no state, so a window has to pass the same flag each
 * time.
 */
#include "progress_box.h"

#include "platform/compositing.h"

#include <QApplication>
#include <QGraphicsDropShadowEffect>
#include <QLabel>
#include <QLayout>
#include <cmath>

namespace {
// A wrapping label makes the height depend on the width; other layouts give a fixed hint. The box
// must already have a layout.
int NeededHeight(const QWidget* box, int width) {
    const QLayout* layout = box->layout();
    return layout->hasHeightForWidth() ? layout->totalHeightForWidth(width)
                                       : layout->totalSizeHint().height();
}
} // namespace

bool VeiledProgressWindows() {
    return Compositing()->WindowsComposited();
}

// Belongs before the first show, as translucency may not take effect on a window already created.
void SetUpProgressWindow(QWidget* window, QWidget* veil, bool veiled) {
    window->setAttribute(Qt::WA_TranslucentBackground, veiled);
    if (!veiled)
        veil->hide();
}

QString ProgressBoxStyle(const QString& box, const QColor& color, bool veiled, bool edge) {
    // The object name in the selector keeps the style off the labels inside, since QLabel is
    // itself a QFrame. HexArgb preserves the colour's alpha.
    QString style =
        QStringLiteral("QFrame#%1 { background-color: %2;").arg(box, color.name(QColor::HexArgb));
    if (edge || !veiled)
        style += QStringLiteral(" border: 1px solid grey;");
    if (veiled)
        style += QStringLiteral(" border-radius: 15px;");
    return style + QStringLiteral(" }");
}

void SetUpBoxShadow(QGraphicsDropShadowEffect* shadow) {
    // Each axis gets 3 × 0.707, about 2.12, which makes a diagonal distance of 3.
    shadow->setOffset(3 * M_SQRT1_2, 3 * M_SQRT1_2);
    shadow->setBlurRadius(0.3 * 10);
    shadow->setColor(QColor(0, 0, 0, 153));
}

void LayOutVeilAndBox(const QWidget* window, QWidget* veil, QWidget* box, int margin) {
    veil->setGeometry(window->rect());
    // A window 480 wide with a margin of 50 gives a box 430 wide at x = 25; one narrower than the
    // margin gives width 0, not a negative one.
    const int width = qMax(0, window->width() - margin);
    const int height = NeededHeight(box, width);
    box->setGeometry((window->width() - width) / 2, (window->height() - height) / 2, width, height);
}

void FitWindowToBox(QWidget* window, QWidget* box, int width) {
    const QSize size(width, NeededHeight(box, width));
    // Resizing raises a resize event, from which a window may call this again; the second pass
    // finds the size right and ends the recursion.
    if (window->size() != size)
        window->resize(size);
    box->setGeometry(QRect(QPoint(0, 0), size));
}

void CentreWindowOn(QWidget* window, const QRect& area) {
    // The window must have its final size by now: 480 x 320 on an area of 1920 x 1080 at the
    // origin lands at (720, 380).
    window->move(area.center() - window->rect().center());
}

QWidget* WindowWorkedIn(const QWidget* besides) {
    if (QWidget* active = QApplication::activeWindow(); active && active != besides)
        return active;
    const auto area = [](const QWidget* window) {
        return qint64(window->width()) * window->height();
    };
    QWidget* largest = nullptr;
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window != besides && window->isVisible() && window->windowType() == Qt::Window &&
            (!largest || area(window) > area(largest)))
            largest = window;
    return largest;
}

QFont StyleBoxLabels(const QList<QLabel*>& labels, int pointSize, const QColor& color) {
    // The list must not be empty: the first label supplies the font and palette for the rest.
    QFont font = labels.first()->font();
    font.setPointSize(qMax(1, pointSize));
    QPalette palette = labels.first()->palette();
    palette.setColor(QPalette::WindowText, color);
    for (QLabel* label : labels) {
        label->setFont(font);
        label->setPalette(palette);
    }
    return font;
}
