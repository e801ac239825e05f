#pragma once

#include "settings/simple_theme_param.h"

class QWidget;

// Recolours `window` and every widget below it, in creation order, by `param`:
//
//   kind            Qt widget                              when
//   window          `window` itself (unless its tag is 1)  always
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
// colour. In the dark look a list view's face takes the dark fill too, so its white
// texts read without a style sheet. Pictures get a TInvertEffect, on while the theme colour is
// light; a picture already carrying another effect keeps it (a widget holds one effect). A button
// gets a child TAsButton named "as" + its name that fills it: the button's child rectangles move
// into it, its icon or child picture becomes the glyph, and a click on it clicks the
// button, so whatever was connected to clicked() still runs. The window's style sheet is
// the style book: DarkStyle in the dark look, none in the light one. The inside of a
// themed button is its own, except the rectangles moved into it.
//
// Afterwards the window is maximised, or full screen with FullScreen; a hidden window
// stays hidden until shown. Running it again reuses the themed buttons and the effects.
void ApplyTheme(QWidget* window, const TSimpleThemeParam& param);

// The themed button standing in for `button`: its child named "as" + its name; none when
// there is no such child.
TAsButton* FindAsButton(QWidget* button);
