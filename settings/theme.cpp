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

// The theme colour as a text on the light look's white face: itself where it reads there
// (not a light colour), else half as bright, which always does.
QRgb ThemeText(const TSimpleThemeParam& param) {
    const QRgb color = param.color;
    if (!IsLightColor(color))
        return color;
    return qRgba(qRed(color) / 2, qGreen(color) / 2, qBlue(color) / 2, qAlpha(color));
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
    window->setPalette(LookPalette(param.DarkTheme));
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

// Whether `widget` sits on a surface filled with the theme colour: a tool bar or a
// rectangle themed before it (a parent comes before its children). A panel or an
// outline-only frame shows the window's face instead.
bool OnThemeFill(const QWidget* widget, const TSimpleThemeParam& param) {
    const QWidget* parent = widget->parentWidget();
    if (!parent)
        return false;
    if (IsToolBar(parent))
        return parent->palette().color(QPalette::Window).rgba() == param.color;
    const auto* rectangle = qobject_cast<const TAsRectangle*>(parent);
    return rectangle && rectangle->FillColor() == param.color && qAlpha(param.color) != 0;
}

// Black or white, whichever reads on the theme colour.
QRgb ContrastText(const TSimpleThemeParam& param) {
    return IsLightTheme(param) ? kBlack : kWhite;
}

void ThemeLabel(QWidget* label, const TSimpleThemeParam& param) {
    QRgb color = param.DarkTheme ? TSimpleThemeParam::DarkText : ThemeText(param);
    if (OnThemeFill(label, param))
        color = ContrastText(param);
    SetTextColorInEveryRole(label, color);
    SetFontSize(label, param.FontSize);
}

// A label that keeps its look (tag 1) still must read where the theme colour lies under it.
void ThemeKeptLabel(QWidget* label, const TSimpleThemeParam& param) {
    if (OnThemeFill(label, param))
        SetTextColorInEveryRole(label, ContrastText(param));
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
    const QRgb text = param.DarkTheme ? kWhite : ThemeText(param);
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
    SetTextColorInEveryRole(button, param.DarkTheme ? param.color : ThemeText(param));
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
    // What a control kept by its tag 1 still takes; none: nothing.
    void (*ApplyKept)(QWidget*, const TSimpleThemeParam&);
};

const TThemedKind Kinds[] = {
    {IsPicture, nullptr, true, ThemePicture, nullptr},
    {IsTextLabel, &TSimpleThemeParam::Labels, true, ThemeLabel, ThemeKeptLabel},
    {IsListView, &TSimpleThemeParam::listview, false, ThemeListView, nullptr},
    {IsToolBar, &TSimpleThemeParam::Toolbars, false, ThemeToolBar, nullptr},
    {IsCircle, &TSimpleThemeParam::Rectangles, false, ThemeCircle, nullptr},
    {IsRectangle, &TSimpleThemeParam::Rectangles, false, ThemeRectangle, nullptr},
    {IsSpeedButton, &TSimpleThemeParam::SpeedButtons, false, ThemeSpeedButton, nullptr},
    {IsButton, &TSimpleThemeParam::Buttons, true, ThemeButton, nullptr},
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
        const bool kept = kind.KeepsTagOne && Tag(widget) == 1;
        if (switchedOn && !kept)
            kind.Apply(widget, param);
        else if (switchedOn && kind.ApplyKept)
            kind.ApplyKept(widget, param);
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

QPalette LookPalette(bool dark) {
    struct TRoleColors {
        QPalette::ColorRole Role;
        QRgb Light;
        QRgb Dark;
    };
    static constexpr TRoleColors Roles[] = {
        {QPalette::Window, kWhite, TSimpleThemeParam::DarkBackground},
        {QPalette::WindowText, kBlack, TSimpleThemeParam::DarkText},
        {QPalette::Base, kWhite, 0xFF36454F},
        {QPalette::AlternateBase, 0xFFF5F5F5, 0xFF31404A},
        {QPalette::Text, kBlack, 0xFFE0E0E0},
        {QPalette::Button, 0xFFEFEFEF, 0xFF36454F},
        {QPalette::ButtonText, kBlack, 0xFFE0E0E0},
        {QPalette::BrightText, kWhite, kWhite},
        {QPalette::Light, kWhite, 0xFF4A5A66},
        {QPalette::Midlight, 0xFFE3E3E3, 0xFF41505A},
        {QPalette::Mid, 0xFFA0A0A0, 0xFF293540},
        {QPalette::Dark, 0xFFA0A0A0, 0xFF1C252B},
        {QPalette::Shadow, 0xFF696969, 0xFF0E1215},
        {QPalette::Highlight, 0xFF308CC6, 0xFF4A6A86},
        {QPalette::HighlightedText, kWhite, kWhite},
        {QPalette::ToolTipBase, 0xFFFFFFDC, 0xFF36454F},
        {QPalette::ToolTipText, kBlack, 0xFFE0E0E0},
        {QPalette::PlaceholderText, 0xFF808080, 0xFF8A9AA6},
        {QPalette::Link, 0xFF0000FF, 0xFF8AB4F8},
        {QPalette::LinkVisited, 0xFFFF00FF, 0xFFC58AF9},
    };
    QPalette palette;
    for (const TRoleColors& colors : Roles)
        palette.setColor(colors.Role, QColor::fromRgba(dark ? colors.Dark : colors.Light));
    const QColor disabled = QColor::fromRgba(dark ? 0xFF6A7A86 : 0xFFA0A0A0);
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(QPalette::Disabled, role, disabled);
    return palette;
}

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
