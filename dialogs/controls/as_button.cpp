/*
 * Runs a themed button made of a painted face and three child widgets: caption, bottom line and
 * glyph. ApplyStyle derives the face and caption colours from the theme. A press lets
 * ApplyPressEffect change those colours or raise an effect flag, and Release undoes both by
 * clearing the flags and running ApplyStyle again. LayoutParts places the children and ends in
 * RefreshGlyph, because the glyph's size depends on its area. paintEvent only reads this state, so
 * code that changes the face must also ask for a repaint.
 */
#include "as_button.h"

#include "base/light_color.h"
#include "dialogs/controls/as_focus_mark.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyleHints>
#include <QTimer>

namespace {
constexpr qreal kCornerRadius = 10;
constexpr qreal kStrokeThickness = 0.7;
constexpr int kGlyphExtent = 32;
constexpr int kGlyphMargin = 2;
// Margin kept free on each side of the face. Shadow, glow and focus mark are drawn there, and the
// widget could not paint them outside its own rectangle.
constexpr int kEffectReach = 4;
constexpr QRgb kDarkCaption = 0xFF303030;
constexpr QRgb kWhite = 0xFFFFFFFF;
constexpr QRgb kBlack = 0xFF000000;

// Inverts the colours but not the alpha, so transparent parts of a glyph stay transparent:
// 0x80FF0000 becomes 0x8000FFFF. ARGB32 keeps colours unmultiplied by alpha, which the inversion
// needs.
QPixmap Inverted(const QPixmap& source) {
    QImage image = source.toImage().convertToFormat(QImage::Format_ARGB32);
    image.invertPixels(QImage::InvertRgb);
    return QPixmap::fromImage(image);
}
} // namespace

TAsButton::TAsButton(QWidget* owner) : QWidget(owner) {
    setFocusPolicy(Qt::StrongFocus);
    FLine = new QWidget(this);
    FLine->setObjectName(QStringLiteral("FLine"));
    // All three children let the mouse through, so a press on the caption or glyph reaches the
    // button itself.
    FLine->setAttribute(Qt::WA_TransparentForMouseEvents);
    FLine->setAutoFillBackground(true);
    FLine->hide();
    FText = new QLabel(this);
    FText->setObjectName(QStringLiteral("FText"));
    FText->setAttribute(Qt::WA_TransparentForMouseEvents);
    FText->setAlignment(Qt::AlignCenter);
    QFont font = FText->font();
    font.setPixelSize(14);
    FText->setFont(font);
    FGlyph = new QLabel(this);
    FGlyph->setObjectName(QStringLiteral("FGlyph"));
    FGlyph->setAttribute(Qt::WA_TransparentForMouseEvents);
    FGlyph->setAlignment(Qt::AlignCenter);
    FGlyph->hide();
    FLongTapTimer = new QTimer(this);
    FLongTapTimer->setSingleShot(true);
    // The platform's own press-and-hold time, read once when the button is built.
    FLongTapTimer->setInterval(QGuiApplication::styleHints()->mousePressAndHoldInterval());
    connect(FLongTapTimer, &QTimer::timeout, this, &TAsButton::LongTapElapsed);
    // The face stays transparent until Color or ThemeStyle is assigned: the
    // style runs before the face colour gets its default.
    ApplyStyle();
    FBackColor = kWhite;
    resize(48, 48);
    // A hidden widget gets its resize event only when it is shown, so the parts are placed here
    // for the first time.
    LayoutParts();
}

TAsButton::~TAsButton() = default;

void TAsButton::SetColor(QRgb value) {
    FThemeColor = value;
    ApplyStyle();
}

void TAsButton::SetThemeStyle(TAsButtonStyle value) {
    FThemeStyle = value;
    ApplyStyle();
}

QString TAsButton::Text() const {
    return FText->text();
}
void TAsButton::SetText(const QString& value) {
    FText->setText(value);
}
QFont TAsButton::TextFont() const {
    return FText->font();
}
void TAsButton::SetTextFont(const QFont& value) {
    FText->setFont(value);
}
Qt::Alignment TAsButton::TextAlignment() const {
    return FText->alignment();
}
void TAsButton::SetTextAlignment(Qt::Alignment value) {
    FText->setAlignment(value);
}

void TAsButton::SetTextColor(QRgb value) {
    FTextColor = value;
    // The caption paints with the text role of whatever it sits in (Text inside a line
    // edit, ButtonText on a button).
    SetTextColorInEveryRole(FText, value);
    // Under a window's style sheet (the dark look) Qt gives a widget back the palette it
    // was first polished with, which may predate the button's face colour: the caption's
    // own sheet names its colour, and outlasts that.
    const QColor color = QColor::fromRgba(value);
    FText->setStyleSheet(QStringLiteral("QLabel { color: rgba(%1, %2, %3, %4); }")
                             .arg(color.red())
                             .arg(color.green())
                             .arg(color.blue())
                             .arg(color.alpha()));
}

bool TAsButton::LineVisible() const {
    // Asks for the line's own hidden flag: isVisible would also be false while the button's window
    // is not shown.
    return !FLine->isHidden();
}

// Recomputes the resting look from ThemeStyle, Color and BackColor. It overwrites whatever a press
// effect did to fill and stroke, which is why Release relies on it.
void TAsButton::ApplyStyle() {
    FLine->hide();
    switch (FThemeStyle) {
    case TAsButtonStyle::bsNone:
    case TAsButtonStyle::bsLine:
        FStrokeVisible = false;
        FStrokeColor = FThemeColor;
        FFillColor = FBackColor;
        break;
    case TAsButtonStyle::bsStroke:
        FStrokeVisible = true;
        FStrokeColor = FThemeColor;
        FFillColor = FBackColor;
        break;
    case TAsButtonStyle::bsSolid:
        FStrokeVisible = false;
        // The stroke colour is left as it was, since a solid face draws no outline.
        FFillColor = FThemeColor;
        break;
    }
    if (FThemeStyle == TAsButtonStyle::bsLine) {
        QPalette palette = FLine->palette();
        palette.setColor(QPalette::Window, QColor::fromRgba(FThemeColor));
        FLine->setPalette(palette);
        FLine->show();
    }
    // The caption follows the fill, dark on light and white on dark. This replaces a colour set
    // earlier through SetTextColor, also after each press.
    SetTextColor(IsLightColor(FFillColor) ? kDarkCaption : kWhite);
    update();
}

// Changes the look for the time of the press only. Shadow and the glows just raise flags for
// paintEvent; the reverse style rewrites the face colours themselves.
void TAsButton::ApplyPressEffect() {
    const bool solid = FThemeStyle == TAsButtonStyle::bsSolid;
    switch (FPressEffet) {
    case TAsPressEffect::peShadow:
        FShadow = true;
        break;
    case TAsPressEffect::peGlow:
        // A solid face already has the theme colour, so its glow is white to stand out.
        FGlowColor = solid ? kWhite : FThemeColor;
        FGlow = true;
        break;
    case TAsPressEffect::peInnerGlow:
        FGlowColor = solid ? kWhite : FThemeColor;
        FInnerGlow = true;
        break;
    case TAsPressEffect::peReverseStyle:
        FStrokeColor = FThemeColor;
        // A solid button turns into a white one with an outline, the others into a filled one
        // without. The caption turns black where the theme colour is light, as it would be hard to
        // read otherwise.
        if (solid) {
            FStrokeVisible = true;
            FFillColor = kWhite;
            SetTextColor(IsLightColor(FThemeColor) ? kBlack : FThemeColor);
        } else {
            FStrokeVisible = false;
            FFillColor = FThemeColor;
            SetTextColor(IsLightColor(FThemeColor) ? kBlack : kWhite);
        }
        break;
    }
    update();
}

// Ends a press from either side, mouse release or long tap. Stopping the timer keeps a short press
// from being reported later as a long one.
void TAsButton::Release() {
    FLongTapTimer->stop();
    FPressed = false;
    FShadow = FGlow = FInnerGlow = false;
    ApplyStyle();
}

void TAsButton::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    FPressed = true;
    ApplyPressEffect();
    // Without a handler the timer never starts, so a long hold still counts as a click.
    if (FOnLongTap)
        FLongTapTimer->start();
}

void TAsButton::mouseReleaseEvent(QMouseEvent* event) {
    // FPressed is already false when a long tap has ended the press; the release then goes to the
    // base class and no click follows.
    if (event->button() != Qt::LeftButton || !FPressed) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    // Moving off the button before letting go cancels the click, but the look is restored all the
    // same.
    const bool inside = rect().contains(event->position().toPoint());
    // The button is back at rest before the signal goes out, and nothing here touches it
    // afterwards, so a handler may open a dialog.
    Release();
    if (inside)
        Q_EMIT Clicked();
}

void TAsButton::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return ||
        event->key() == Qt::Key_Enter) {
        // A key held down presses once: its repeats would answer the box the press
        // opened, which takes the focus on its own button.
        if (!event->isAutoRepeat())
            Q_EMIT Clicked();
        return;
    }
    QWidget::keyPressEvent(event);
}

void TAsButton::LongTapElapsed() {
    // A long tap ends the press: the release that follows is no click.
    Release();
    if (FOnLongTap)
        FOnLongTap(this);
}

void TAsButton::SetGlyph(const QPixmap& value) {
    if (value.isNull()) {
        FGlyphPixmap = QPixmap();
        FGlyph->hide();
        return;
    }
    FGlyphPixmap = value.copy();
    // Laying out also puts the new pixmap into the label, so it must come before the label is
    // shown.
    LayoutParts();
    FGlyph->show();
}

QPixmap TAsButton::Glyph() const {
    return FGlyphPixmap;
}

// A null pointer leaves the current glyph alone, while a null pixmap passed to SetGlyph hides it.
void TAsButton::LoadImage(const QPixmap* aGlyph) {
    if (aGlyph)
        SetGlyph(*aGlyph);
}

void TAsButton::SetImageIndex(int value) {
    FImageIndex = value;
    FGlyph->hide();
    // The glyph stays hidden without a list, for an index outside it (such as -1) and for an empty
    // picture.
    if (FImages && value >= 0 && value < FImages->size() && !FImages->at(value).isNull()) {
        FGlyphPixmap = FImages->at(value);
        LayoutParts();
        FGlyph->show();
    }
}

void TAsButton::SetGlyphPosition(TAsGlyphPosition value) {
    FGlyphPosition = value;
    LayoutParts();
}

// Turning this off also moves the glyph to the left, so another position has to be set afterwards.
void TAsButton::SetGlyphOverText(bool value) {
    FGlyphOverText = value;
    if (!value)
        FGlyphPosition = TAsGlyphPosition::gpLeft;
    LayoutParts();
}

void TAsButton::SetInvertGlyph(bool value) {
    FInvertGlyph = value;
    RefreshGlyph();
}

void TAsButton::RefreshGlyph() {
    if (FGlyphPixmap.isNull())
        return;
    // The inversion works on a copy made for display; FGlyphPixmap keeps the original, so it can
    // be switched back.
    const QPixmap shown = FInvertGlyph ? Inverted(FGlyphPixmap) : FGlyphPixmap;
    const QSize area = FGlyph->size();
    // Pictures are only ever scaled down, keeping their proportions. In a 28 by 44 area a 64 by 64
    // glyph becomes 28 by 28, while a 16 by 16 one stays as it is.
    if (shown.width() > area.width() || shown.height() > area.height())
        FGlyph->setPixmap(shown.scaled(area, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    else
        FGlyph->setPixmap(shown);
}

// Places the children for the current size. At 48 by 48 the line is at x 4, y 43, 40 wide, on the
// last row of the face, and a left glyph gets x 2, y 2, 28 by 44.
void TAsButton::LayoutParts() {
    const QRect all = rect();
    FText->setGeometry(all);
    // The line runs along the bottom edge of the face, inside the effect margin.
    FLine->setGeometry(kEffectReach, all.height() - kEffectReach - 1,
                       all.width() - 2 * kEffectReach, 1);
    QRect area;
    // Over the text, the glyph always uses the left strip and GlyphPosition is ignored.
    if (FGlyphOverText) {
        area = QRect(0, 0, kGlyphExtent, all.height());
    } else {
        switch (FGlyphPosition) {
        case TAsGlyphPosition::gpLeft:
            area = QRect(0, 0, kGlyphExtent, all.height());
            break;
        case TAsGlyphPosition::gpTop:
            area = QRect(0, 0, all.width(), kGlyphExtent);
            break;
        case TAsGlyphPosition::gpRight:
            area = QRect(all.width() - kGlyphExtent, 0, kGlyphExtent, all.height());
            break;
        case TAsGlyphPosition::gpBottom:
            area = QRect(0, all.height() - kGlyphExtent, all.width(), kGlyphExtent);
            break;
        }
    }
    FGlyph->setGeometry(area.adjusted(kGlyphMargin, kGlyphMargin, -kGlyphMargin, -kGlyphMargin));
    RefreshGlyph();
}

void TAsButton::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    LayoutParts();
}

// Paints from back to front: shadow and outer glow, the face covering their middle, then inner
// glow, outline and focus mark. The child widgets appear on top of all this.
void TAsButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF face =
        QRectF(rect()).adjusted(kEffectReach, kEffectReach, -kEffectReach, -kEffectReach);
    if (FShadow) {
        // Four faint copies, shifted by 2, 1.5, 1 and 0.5 pixels, overlap to give a shadow that is
        // darkest next to the face.
        for (int step = kEffectReach; step > 0; --step) {
            QPainterPath path;
            path.addRoundedRect(face.translated(step / 2.0, step / 2.0), kCornerRadius,
                                kCornerRadius);
            painter.fillPath(path, QColor(0, 0, 0, 30));
        }
    }
    if (FGlow) {
        QColor glow = QColor::fromRgba(FGlowColor);
        // Each ring is one pixel smaller than the last, so the layers add up towards the face and
        // the glow fades outwards.
        for (int step = kEffectReach; step > 0; --step) {
            glow.setAlpha(40);
            QPainterPath path;
            path.addRoundedRect(face.adjusted(-step, -step, step, step), kCornerRadius + step,
                                kCornerRadius + step);
            painter.fillPath(path, glow);
        }
    }
    QPainterPath facePath;
    facePath.addRoundedRect(face, kCornerRadius, kCornerRadius);
    painter.fillPath(facePath, QColor::fromRgba(FFillColor));
    if (FInnerGlow) {
        QColor glow = QColor::fromRgba(FGlowColor);
        painter.save();
        // Keeps the rings within the rounded face; restore drops the clip again before the outline
        // is drawn.
        painter.setClipPath(facePath);
        for (int step = 1; step <= kEffectReach * 2; ++step) {
            // Fades inwards: alpha goes from 180 at the edge (step 1) to 40 at step 8.
            glow.setAlpha(200 - step * 20);
            painter.setPen(QPen(glow, 1));
            painter.drawRoundedRect(face.adjusted(step - 0.5, step - 0.5, -step + 0.5, -step + 0.5),
                                    kCornerRadius, kCornerRadius);
        }
        painter.restore();
    }
    if (FStrokeVisible) {
        painter.setPen(QPen(QColor::fromRgba(FStrokeColor), kStrokeThickness));
        painter.drawPath(facePath);
    }
    // Around the face, in the margin the press effects use, clear of the face's outline.
    if (hasFocus())
        DrawFocusMark(painter, QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5),
                      kCornerRadius + kEffectReach - 1, FocusMarkColor(this, FBackColor));
}

void SetTextColorInEveryRole(QWidget* widget, QRgb color) {
    QPalette palette = widget->palette();
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(role, QColor::fromRgba(color));
    widget->setPalette(palette);
}
