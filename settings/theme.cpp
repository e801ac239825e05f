#include "settings/theme.h"

#include "base/light_color.h"
#include "dialogs/as_rectangle.h"
#include "dialogs/controls/as_button.h"
#include "dialogs/invert_effect.h"
#include "settings/device_utilities.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QToolBar>
#include <QToolButton>

namespace {
constexpr QRgb kWhite = 0xFFFFFFFF;
constexpr QRgb kBlack = 0xFF000000;
constexpr qreal kOutlineThickness = 0.7;
constexpr qreal kOutlineRadius = 10;

int Tag(const QWidget* widget) {
    return widget->property("tag").toInt();
}

// Dark text reads on the theme colour.
bool IsLightTheme(const TSimpleThemeParam& param) {
    return IsLightColor(param.color);
}

void SetFill(QWidget* widget, QPalette::ColorRole role, QRgb color) {
    QPalette palette = widget->palette();
    palette.setColor(role, QColor::fromRgba(color));
    widget->setPalette(palette);
}

void SetFontSize(QWidget* widget, int size, bool bold = false) {
    QFont font = widget->font();
    font.setPointSize(qMax(1, size));
    if (bold)
        font.setBold(true);
    widget->setFont(font);
}

bool IsPicture(const QWidget* widget) {
    const auto* label = qobject_cast<const QLabel*>(widget);
    return label && !label->pixmap().isNull();
}
bool IsTextLabel(const QWidget* widget) {
    return qobject_cast<const QLabel*>(widget);
}
bool IsListView(const QWidget* widget) {
    return qobject_cast<const QListWidget*>(widget);
}
bool IsToolBar(const QWidget* widget) {
    return qobject_cast<const QToolBar*>(widget);
}
bool IsCircle(const QWidget* widget) {
    return qobject_cast<const TAsRectangle*>(widget) && widget->property("circle").toBool();
}
bool IsRectangle(const QWidget* widget) {
    return qobject_cast<const TAsRectangle*>(widget);
}
bool IsSpeedButton(const QWidget* widget) {
    return qobject_cast<const QToolButton*>(widget);
}
bool IsButton(const QWidget* widget) {
    return qobject_cast<const QPushButton*>(widget);
}

void ThemeWindow(QWidget* window, const TSimpleThemeParam& param) {
    if (Tag(window) == 1)
        return;
    SetFill(window, QPalette::Window, param.DarkTheme ? TSimpleThemeParam::DarkBackground : kWhite);
    window->setAutoFillBackground(true);
    window->setStyleSheet(param.DarkTheme ? param.DarkStyle : QString());
}

void ThemePicture(QWidget* picture, const TSimpleThemeParam& param) {
    auto* effect = qobject_cast<TInvertEffect*>(picture->graphicsEffect());
    if (!effect) {
        if (picture->graphicsEffect())
            return;
        effect = new TInvertEffect(picture);
        picture->setGraphicsEffect(effect);
    }
    // White icons are shown inverted on a light theme colour.
    effect->setEnabled(IsLightTheme(param));
}

// The surfaces ApplyTheme fills with the theme colour.
bool OnThemeFill(const QWidget* widget) {
    const QWidget* parent = widget->parentWidget();
    return parent && (IsRectangle(parent) || IsToolBar(parent));
}

void ThemeLabel(QWidget* label, const TSimpleThemeParam& param) {
    QRgb color = param.DarkTheme ? TSimpleThemeParam::DarkText : param.color;
    if (OnThemeFill(label))
        color = IsLightTheme(param) ? kBlack : kWhite;
    SetTextColorInEveryRole(label, color);
    SetFontSize(label, param.FontSize);
}

// A faint wash of the theme colour over the list's face: entries written in the theme
// colour stay readable when selected.
QRgb SelectionFill(const TSimpleThemeParam& param) {
    const QColor face =
        QColor::fromRgba(param.DarkTheme ? TSimpleThemeParam::DarkBackground : kWhite);
    const QColor theme = QColor::fromRgba(param.color);
    const auto mix = [](int a, int b) {
        return (a * 3 + b) / 4;
    };
    return qRgb(mix(face.red(), theme.red()), mix(face.green(), theme.green()),
                mix(face.blue(), theme.blue()));
}

void ThemeListView(QWidget* list, const TSimpleThemeParam& param) {
    const QRgb text = param.DarkTheme ? kWhite : param.color;
    SetTextColorInEveryRole(list, text);
    if (param.DarkTheme)
        SetFill(list, QPalette::Base, TSimpleThemeParam::DarkBackground);
    SetFill(list, QPalette::Highlight, SelectionFill(param));
    SetFill(list, QPalette::HighlightedText, text);
    SetFontSize(list, param.FontSize, true);
}

void ThemeToolBar(QWidget* bar, const TSimpleThemeParam& param) {
    SetFill(bar, QPalette::Window, param.color);
    SetFill(bar, QPalette::Button, param.color);
    bar->setAutoFillBackground(true);
}

void ThemeCircle(QWidget* widget, const TSimpleThemeParam& param) {
    auto* circle = static_cast<TAsRectangle*>(widget);
    if (Tag(circle) == 0) {
        circle->SetFillColor(param.color);
        circle->SetStrokeVisible(false);
    } else if (Tag(circle) == 2 && param.DarkTheme) {
        circle->SetFillColor(TSimpleThemeParam::DarkBackground);
        circle->SetStrokeVisible(false);
    }
}

void ThemeRectangle(QWidget* widget, const TSimpleThemeParam& param) {
    auto* rectangle = static_cast<TAsRectangle*>(widget);
    if (Tag(rectangle) == 0 && qAlpha(rectangle->FillColor()) != 0) {
        rectangle->SetFillColor(param.color);
        rectangle->SetStrokeVisible(false);
    } else if (Tag(rectangle) == 0) {
        // A see-through frame keeps its inside and gets a thin themed outline.
        rectangle->SetStrokeColor(param.color);
        rectangle->SetStrokeThickness(kOutlineThickness);
        rectangle->SetRadius(kOutlineRadius);
        rectangle->SetStrokeVisible(true);
    } else if (Tag(rectangle) == 2 && param.DarkTheme) {
        rectangle->SetFillColor(TSimpleThemeParam::DarkBackground);
        rectangle->SetStrokeVisible(false);
    }
}

void ThemeSpeedButton(QWidget* button, const TSimpleThemeParam& param) {
    SetTextColorInEveryRole(button, param.color);
    SetFontSize(button, param.FontSize);
}

// The themed button standing in for `button`, made on the first run.
TAsButton* StandIn(QAbstractButton* button) {
    if (TAsButton* found = FindAsButton(button))
        return found;
    auto* themed = new TAsButton(button);
    themed->setObjectName(QStringLiteral("as") + button->objectName());
    for (auto* shape : button->findChildren<TAsRectangle*>(QString(), Qt::FindDirectChildrenOnly)) {
        const bool shown = !shape->isHidden();
        const QRect geometry = shape->geometry();
        shape->setParent(themed);
        shape->setGeometry(geometry);
        shape->setVisible(shown);
    }
    if (!button->icon().isNull())
        themed->SetGlyph(button->icon().pixmap(button->iconSize()));
    for (auto* picture : button->findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly))
        if (!picture->pixmap().isNull()) {
            picture->hide();
            themed->SetGlyph(picture->pixmap());
            break;
        }
    if (!button->layout()) {
        auto* fill = new QHBoxLayout(button);
        fill->setContentsMargins(0, 0, 0, 0);
        fill->addWidget(themed);
    }
    themed->setGeometry(button->rect());
    themed->show();
    // Handlers stay on the button's clicked(): the themed button clicks it, and the button
    // takes no focus of its own so there is one tab stop.
    QObject::connect(themed, &TAsButton::Clicked, button, &QAbstractButton::click);
    button->setFocusPolicy(Qt::NoFocus);
    return themed;
}

void ThemeButton(QWidget* widget, const TSimpleThemeParam& param) {
    auto* button = static_cast<QPushButton*>(widget);
    button->setFlat(true);
    TAsButton* themed = StandIn(button);
    themed->SetPressEffect(param.ButtonPressEffect);
    themed->SetGlyphOverText(true);
    QFont font = themed->TextFont();
    const QFont own = button->font();
    font.setPointSize(qMax(1, param.FontSize));
    font.setBold(own.bold());
    font.setItalic(own.italic());
    font.setUnderline(own.underline());
    font.setStrikeOut(own.strikeOut());
    themed->SetTextFont(font);
    themed->SetText(button->text());
    SetFontSize(button, param.FontSize);
    // The face colour is set in both looks, so a window themed dark and then light
    // does not keep dark faces.
    themed->SetBackColor(param.DarkTheme ? TSimpleThemeParam::DarkBackground : kWhite);
    themed->SetColor(param.color);
    themed->SetThemeStyle(param.DarkTheme ? TAsButtonStyle::bsStroke : TAsButtonStyle::bsNone);
    themed->SetInvertGlyph(param.DarkTheme);
}

// One entry per kind of control, tried in order: the first whose test matches decides.
struct TThemedKind {
    bool (*Is)(const QWidget*);
    bool TSimpleThemeParam::*Switch; // none: always themed
    bool KeepsTagOne;
    void (*Apply)(QWidget*, const TSimpleThemeParam&);
};

const TThemedKind Kinds[] = {
    {IsPicture, nullptr, true, ThemePicture},
    {IsTextLabel, &TSimpleThemeParam::Labels, true, ThemeLabel},
    {IsListView, &TSimpleThemeParam::listview, false, ThemeListView},
    {IsToolBar, &TSimpleThemeParam::Toolbars, false, ThemeToolBar},
    {IsCircle, &TSimpleThemeParam::Rectangles, false, ThemeCircle},
    {IsRectangle, &TSimpleThemeParam::Rectangles, false, ThemeRectangle},
    {IsSpeedButton, &TSimpleThemeParam::SpeedButtons, false, ThemeSpeedButton},
    {IsButton, &TSimpleThemeParam::Buttons, true, ThemeButton},
};

// A themed button's caption, glyph and line are its own; only the shapes moved into it
// are the window's.
bool IsPartOfThemedButton(const QWidget* widget, const QWidget* window) {
    if (IsRectangle(widget))
        return false;
    for (const QWidget* up = widget->parentWidget(); up && up != window; up = up->parentWidget())
        if (qobject_cast<const TAsButton*>(up))
            return true;
    return false;
}

void Theme(QWidget* widget, const TSimpleThemeParam& param) {
    for (const TThemedKind& kind : Kinds) {
        if (!kind.Is(widget))
            continue;
        const bool switchedOn = !kind.Switch || param.*kind.Switch;
        if (switchedOn && !(kind.KeepsTagOne && Tag(widget) == 1))
            kind.Apply(widget, param);
        return;
    }
}

void ShowWhole(QWidget* window, bool fullScreen) {
    if (!window->isWindow())
        return;
    const Qt::WindowStates kept =
        window->windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen);
    window->setWindowState(kept | (fullScreen ? Qt::WindowFullScreen : Qt::WindowMaximized));
}
} // namespace

void ApplyTheme(QWidget* window, const TSimpleThemeParam& param) {
    if (!window)
        return;
    ThemeWindow(window, param);
    // Taken before the walk: the themed buttons it makes are not walked themselves.
    const QList<QWidget*> widgets = window->findChildren<QWidget*>();
    for (QWidget* widget : widgets)
        if (!IsPartOfThemedButton(widget, window))
            Theme(widget, param);
    ShowWhole(window, param.FullScreen);
}

TAsButton* FindAsButton(QWidget* button) {
    if (!button)
        return nullptr;
    return button->findChild<TAsButton*>(QStringLiteral("as") + button->objectName(),
                                         Qt::FindDirectChildrenOnly);
}
