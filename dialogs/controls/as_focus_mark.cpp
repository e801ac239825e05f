#include "dialogs/controls/as_focus_mark.h"

#include "base/light_color.h"
#include "dialogs/controls/as_color_button.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QGraphicsEffect>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QWidget>

#include <memory>

namespace {
constexpr qreal kMarkWidth = 2;
// Summed over red, green and blue: below this the ring would melt into its background.
constexpr int kLeastContrast = 150;

// A glow along a refused control's edge keeps its outermost pixels: the ring goes inside it.
constexpr int kInsideGlow = 3;
constexpr qreal kRingRadius = 3;

int Apart(QRgb a, QRgb b) {
    return qAbs(qRed(a) - qRed(b)) + qAbs(qGreen(a) - qGreen(b)) + qAbs(qBlue(a) - qBlue(b));
}

// The ring over one focused control: a child of it, above its own parts, ignoring taps.
class TFocusRing : public QWidget {
public:
    explicit TFocusRing(QWidget* control) : QWidget(control) {
        setObjectName(QStringLiteral("FocusRing"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
        setGeometry(control->rect());
        control->installEventFilter(this);
        raise();
        show();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Resize)
            setGeometry(static_cast<QWidget*>(watched)->rect());
        else if (event->type() == QEvent::ChildAdded)
            raise();
        return false;
    }

    void paintEvent(QPaintEvent*) override {
        const QWidget* control = parentWidget();
        const QGraphicsEffect* glow = control->graphicsEffect();
        const int inset = glow && glow->isEnabled() ? kInsideGlow : 0;
        QPainter painter(this);
        DrawFocusMark(painter, QRectF(rect()).adjusted(inset, inset, -inset, -inset), kRingRadius,
                      FocusMarkColor(control, control->palette().color(QPalette::Base).rgb()));
    }
};

// Whether the ring goes on `widget`, which has just taken the focus inside `area`: the
// platform's controls the forms and lists are made of (not, say, a web page's own parts).
bool TakesRing(const QWidget* widget, const QWidget* area) {
    if (!widget || !area->isAncestorOf(widget) || widget->isWindow())
        return false;
    if (qobject_cast<const TAsColorButton*>(widget))
        return false;
    return qobject_cast<const QLineEdit*>(widget) ||
           qobject_cast<const QAbstractSpinBox*>(widget) ||
           qobject_cast<const QAbstractScrollArea*>(widget) ||
           qobject_cast<const QComboBox*>(widget) || qobject_cast<const QAbstractButton*>(widget);
}
} // namespace

QColor FocusMarkColor(const QWidget* control, QRgb background) {
    const QColor highlight = control->palette().color(QPalette::Active, QPalette::Highlight);
    if (Apart(highlight.rgb(), background) >= kLeastContrast)
        return highlight;
    return IsLightColor(background) ? QColor(Qt::black) : QColor(Qt::white);
}

void DrawFocusMark(QPainter& painter, const QRectF& area, qreal radius, const QColor& color) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(color, kMarkWidth));
    const qreal inset = kMarkWidth / 2;
    painter.drawRoundedRect(area.adjusted(inset, inset, -inset, -inset), radius, radius);
    painter.restore();
}

void KeepFocusMarked(QWidget* area) {
    auto ring = std::make_shared<QPointer<TFocusRing>>();
    QObject::connect(qApp, &QApplication::focusChanged, area, [area, ring](QWidget*, QWidget* now) {
        delete ring->data();
        if (TakesRing(now, area))
            *ring = new TFocusRing(now);
    });
}
