/*
 * Sets up the shared search window with a picture lookup by keyword alone, passing neither size
 * nor count.
 */
#include "screens/as_picture_search_form.h"

#include "screens/web_search.h"

TAsPictureSearchForm::TAsPictureSearchForm(QWidget* parent)
    : TPictureSearchWindow(
          QStringLiteral("AsPictureSearchForm"),
          [](TWebSearch& search, const QString& keyword) { return search.GetPictureURLS(keyword); },
          TLook{0}, parent) {}
