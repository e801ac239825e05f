#include "settings/simple_theme_param.h"

#include "settings/app_settings.h"

TSimpleThemeParam& ThemeParam() {
    // Read and written on the user-interface thread only, like the windows it themes.
    static TSimpleThemeParam instance;
    return instance;
}

TSimpleThemeParam& SetUpThemeParam(const TAppSettings& settings) {
    TSimpleThemeParam& param = ThemeParam();
    param = TSimpleThemeParam();
    param.color = settings.ThemeColor();
    param.FontSize = settings.FontSize();
    param.DarkTheme = settings.DarkTheme();
    return param;
}
