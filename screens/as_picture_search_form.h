#pragma once

#include "screens/picture_search_window.h"

// Picks a picture for a keyword among the first 11 of the engine's picture results.
class TAsPictureSearchForm : public TPictureSearchWindow {
    Q_OBJECT
public:
    explicit TAsPictureSearchForm(QWidget* parent = nullptr);
};
