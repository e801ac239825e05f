#pragma once

#include "settings/simple_theme_param.h"

#include <QPalette>

class QWidget;

// The colours of a look for everything the rules below leave alone (text boxes, a list's
// face, combo boxes, scroll bars, the texts of dialogs): the dark fill with light texts, or
// a white face with black texts, whatever the desktop's own scheme is. Only colours: unlike
// a style sheet's background, a palette paints nothing over what a widget draws itself.
QPalette LookPalette(bool dark);

// Recolours `window` and every widget below it, in creation order, by `param`:
//
// Texts that take the theme colour on the light look's white face take it halved where it
// is a light colour (IsLightColor), so that they read there.
//
//   kind            Qt widget                              when
//   window          `window` itself (unless its tag is 1)  always: LookPalette
//   picture         QLabel holding a pixmap                 always (tag 1 kept)
//   text label      any other QLabel                        Labels (tag 1 kept)
//   list view       QListWidget                             listview
//   tool bar        QToolBar (the tinted bar)               Toolbars
//   circle          TAsRectangle whose property "circle"    Rectangles
//                   is true (drawn round by its radius)
//   rectangle       any other TAsRectangle                  Rectangles
//   speed button    QToolButton                             SpeedButtons
//   button          QPushButton                             Buttons (tag 1 kept)
//
// A tag is the dynamic property "tag". A window's title bar is a TAsRectangle (tag 0):
// a label on it, or on a tool bar, takes black or white, whichever reads on the theme
// colour (IsLightColor); so does one tagged 1, which keeps only its size there. A label on
// a panel or an outline-only frame takes the look's text colour like one on the window. In the dark
// look a list view's face takes the dark fill too, so its white texts read without a style sheet.
// Pictures get a TInvertEffect, on while the theme colour is light; a picture already carrying
// another effect keeps it (a widget holds one effect). A button gets a child TAsButton named "as" +
// its name that fills it: the button's child rectangles move into it, its icon or child picture
// becomes the glyph, and a click on it clicks the button, so whatever was connected to clicked()
// still runs. The window's style sheet is the style book: DarkStyle in the dark look, none in the
// light one. The inside of a themed button is its own, except the rectangles moved into it.
//
// Afterwards the window is maximised, or full screen with FullScreen; a hidden window
// stays hidden until shown. Running it again reuses the themed buttons and the effects.
void ApplyTheme(QWidget* window, const TSimpleThemeParam& param);

// The themed button standing in for `button`: its child named "as" + its name; none when
// there is no such child.
TAsButton* FindAsButton(QWidget* button);
