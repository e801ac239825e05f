/*
 * Gives the shared search window a lookup with a fixed picture size and count, and passes the
 * reading functions to a temporary search. The form keeps no search state, and the host is asked
 * for again at each reading call.
 */
#include "screens/as_web_search_form.h"

TAsWebSearchForm::TAsWebSearchForm(QWidget* parent)
    : TPictureSearchWindow(
          QStringLiteral("AsWebSearchForm"),
          [](TWebSearch& search, const QString& keyword) {
              // Works on the search that the window passes in and captures nothing, so it does not
              // depend on the form being fully constructed.
              return search.GetPictureURLS(keyword, PictureSize(), PictureCount);
          },
          TLook{10}, parent) {}

// Each call has a search of its own: one cookie store per call, on the caller's thread.
QStringList TAsWebSearchForm::GetPictureURLS(const QString& aSearchWord, const QString& aSize,
                                             int MaxCount) const {
    return TWebSearch(SearchHostInUse()).GetPictureURLS(aSearchWord, aSize, MaxCount);
}

QImage TAsWebSearchForm::GetPicture(const QString& Url) const {
    return TWebSearch(SearchHostInUse()).GetPicture(Url);
}

QStringList TAsWebSearchForm::GetParagraphs(const QString& aSearchword, int MaxCount) const {
    return TWebSearch(SearchHostInUse()).GetParagraphs(aSearchword, MaxCount);
}
