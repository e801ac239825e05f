#pragma once

#include "dialogs/controls/as_button.h"

#include <QRgb>
#include <QString>

class TAppSettings;

// How ApplyTheme recolours a window: one theme colour, one font size and which kinds
// of controls it touches.
class TSimpleThemeParam {
public:
    QRgb color = 0xFF4682B4;
    bool DarkTheme = false;
    bool Labels = true;
    bool Rectangles = true;
    bool Buttons = true;
    bool listview = true;
    bool Toolbars = true;
    bool SpeedButtons = false;
    // For a hand-held build's system status bar; nothing on the desktop reads it.
    bool StatusBarColor = true;
    TAsPressEffect ButtonPressEffect = TAsPressEffect::peInnerGlow;
    // The default only: ApplyTheme's light and dark rules decide the themed buttons' style.
    TAsButtonStyle ButtonStyle = TAsButtonStyle::bsStroke;
    // Point size of themed texts.
    qint32 FontSize = 11;
    // Style sheet a window takes in the dark look; empty: none.
    QString DarkStyle;
    // True full screen after theming; off: the window is shown maximised, which is what
    // a desktop user expects of the hand-held's full-screen windows.
    bool FullScreen = false;

    // The dark window and rectangle fill, the dark-look text colour.
    static constexpr QRgb DarkBackground = 0xFF2B3840;
    static constexpr QRgb DarkText = 0xFFC0C0C0;
};

// The application's theme parameters, created on first use with the defaults above.
TSimpleThemeParam& ThemeParam();
// Resets ThemeParam to the defaults and takes the colour, font size and dark look from
// `settings`; start-up calls it after loading the settings.
TSimpleThemeParam& SetUpThemeParam(const TAppSettings& settings);
